// The worker decodes in blocks of at most a few thousand frames and converts each through an
// SDL_AudioStream, so memory stays a ring's worth whatever the file's length. Every segment (the run
// from a seek, or a stream of its own rate in a concatenated MP3) ends with exactly as many device
// frames as its native frames convert to: the converter's last frames are flushed out with a little
// silence, and the count is then padded or cut to the exact one.
#include "player/engine/Track.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <numeric>

namespace tunebox {
namespace {

std::int64_t toDeviceFrames(std::int64_t nativeFrames, int rate, int deviceRate)
{
    // A file rewritten while it is counted can yield a run without a rate; it plays nothing. A length
    // from a file may be anything: it saturates rather than overflow.
    return audio::rescaleFrames(nativeFrames, rate, deviceRate);
}

}  // namespace

Track::Track(std::unique_ptr<AudioDecoder> decoder, AudioFormat device, std::function<void()> changed,
             std::function<void()> threadEnded, Hold hold)
    : device_(device), ring_(device.channels), control_(control(1, PlayState::Stopped, false)),
      changed_(std::move(changed)), threadEnded_(std::move(threadEnded)), hold_(std::move(hold))
{
    adopt(std::move(decoder));
    worker_ = std::thread([this] {
        work();
        threadDone();
    });
}

Track::Track(Opener opener, AudioFormat device, std::function<void()> changed, std::function<void()> threadEnded,
             Hold hold)
    : device_(device), open_(std::move(opener)), ring_(device.channels),
      control_(control(1, PlayState::Stopped, false)), changed_(std::move(changed)),
      threadEnded_(std::move(threadEnded)), hold_(std::move(hold))
{
    worker_ = std::thread([this] {
        if (open())
            work();
        threadDone();
    });
}

void Track::threadDone()
{
    endedThreads_.fetch_add(1);
    if (threadEnded_)
        threadEnded_();
}

// On the constructor's thread, or on the worker before it decodes.
void Track::adopt(std::unique_ptr<AudioDecoder> decoder)
{
    decoder_ = std::move(decoder);
    first_ = decoder_->format();
    length_.store(toDevice(decoder_->lengthFrames(), first_.rate), std::memory_order_release);
    lengthExact_.store(decoder_->lengthIsExact(), std::memory_order_release);
    tags_ = decoder_->tags();
    // Asked before the worker owns the decoder.
    LengthCount count = decoder_->countLength();
    if (count) {
        // Counted before it starts, so that the thread's end is never taken for the last one.
        threads_.fetch_add(1);
        // Each segment converts to the device's rate on its own, as the worker converts it.
        counter_ = std::thread([this, count = std::move(count)] {
            std::int64_t frames = 0;
            for (const StreamSegment& segment : count(abortCount_))
                frames = audio::addFrames(frames, toDevice(segment.frames, segment.rate));
            if (frames > 0 && !abortCount_) {
                counted_.store(frames, std::memory_order_release);
                tell();
            }
            threadDone();
        });
    }
    opened_.store(true, std::memory_order_release);
}

// The worker, for a track made from an opener: false when the file cannot be played, which is told.
bool Track::open()
{
    std::string error;
    std::unique_ptr<AudioDecoder> decoder = open_(error);
    open_ = nullptr;
    if (!decoder) {
        failure_ = error.empty() ? "it cannot be opened" : error;
        failed_.store(true, std::memory_order_release);
        tell();
        return false;
    }
    adopt(std::move(decoder));
    return true;
}

const Tags& Track::tags() const
{
    static const Tags none;
    return opened() ? tags_ : none;
}

std::optional<std::string> Track::failure() const
{
    if (!failed_.load(std::memory_order_acquire))
        return std::nullopt;
    return failure_;
}

Track::~Track()
{
    leave();
    if (hold_)
        hold_(Point::OwnerWoke);
    worker_.join();
    if (counter_.joinable())
        counter_.join();
}

void Track::leave()
{
    silence();
    abortCount_ = true;
    {
        const std::lock_guard lock(sleepMutex_);
        quit_ = true;
        ++wakes_;
    }
    wake_.notify_one();
}

bool Track::threadsEnded() const
{
    return endedThreads_.load() == threads_.load();
}

void Track::silence()
{
    const std::lock_guard lock(telling_);
    silenced_ = true;
}

void Track::tell()
{
    const std::lock_guard lock(telling_);
    if (!silenced_ && changed_)
        changed_();
}

std::uint64_t Track::control(std::uint32_t serial, PlayState state, bool end)
{
    return std::uint64_t(serial) << 32 | (end ? 4u : 0u) | std::uint64_t(state);
}

PlayState Track::stateOf(std::uint64_t word)
{
    return PlayState(word & 3);
}

std::int64_t Track::toDevice(std::int64_t nativeFrames, int rate) const
{
    return toDeviceFrames(nativeFrames, rate, device_.rate);
}

// ---- Window thread ---------------------------------------------------------------------------------

template <typename Change>
void Track::updateControl(Change change)
{
    // The callback's only change is Playing to Stopped-at-the-end within a serial; this retries over it.
    std::uint64_t word = control_.load(std::memory_order_acquire);
    while (!control_.compare_exchange_weak(word, change(word), std::memory_order_acq_rel))
        ;
}

std::int64_t Track::length() const
{
    if (!lengthExact_.load(std::memory_order_acquire)) {
        const std::int64_t counted = counted_.load(std::memory_order_acquire);
        if (counted > 0)
            return counted;
    }
    return length_.load(std::memory_order_acquire);
}

bool Track::lengthIsExact() const
{
    return lengthExact_.load(std::memory_order_acquire) || counted_.load(std::memory_order_acquire) > 0;
}

PlayState Track::state() const
{
    return stateOf(control_.load(std::memory_order_acquire));
}

bool Track::atEnd() const
{
    return endOf(control_.load(std::memory_order_acquire));
}

std::int64_t Track::position() const
{
    const std::uint64_t word = control_.load(std::memory_order_acquire);
    if (endOf(word))
        return length();
    // Until the callback plays the first frame decoded for the latest seek, the position is the seek's.
    if (playedSerial_.load(std::memory_order_acquire) == serialOf(word))
        return std::min(position_.load(std::memory_order_acquire), length());
    return seekFrame_.load(std::memory_order_relaxed);
}

void Track::play()
{
    updateControl([](std::uint64_t word) { return control(serialOf(word), PlayState::Playing, false); });
    // A worker that slept while the track did not play wakes no more on its own.
    wakeWorker();
}

void Track::pause()
{
    updateControl([](std::uint64_t word) {
        return stateOf(word) == PlayState::Playing ? control(serialOf(word), PlayState::Paused, endOf(word)) : word;
    });
}

void Track::stop()
{
    seekTo(0, PlayState::Stopped, false);
}

void Track::seek(std::int64_t frame)
{
    frame = std::clamp<std::int64_t>(frame, 0, length());
    // At the end is where a file that played out rests.
    if (frame == length())
        seekTo(frame, PlayState::Stopped, true);
    else
        seekTo(frame, stateOf(control_.load()), false);
}

void Track::seekTo(std::int64_t frame, PlayState state, bool end)
{
    seekFrame_.store(frame, std::memory_order_relaxed);
    updateControl([&](std::uint64_t word) { return control(serialOf(word) + 1, state, end); });
    wakeWorker();
}

void Track::wakeWorker()
{
    {
        const std::lock_guard lock(sleepMutex_);
        ++wakes_;
    }
    wake_.notify_one();
}

// ---- Audio callback --------------------------------------------------------------------------------

Track::Mixed Track::mix(std::int16_t* out, int frames)
{
    const std::uint64_t word = control_.load(std::memory_order_acquire);
    if (stateOf(word) != PlayState::Playing)
        return {};
    const std::uint32_t serial = serialOf(word);
    const int channels = device_.channels;
    Mixed mixed{0, true, false};
    while (mixed.frames < frames) {
        SampleBlock* block = ring_.readable();
        if (!block)
            break;  // the worker is behind: this much is silence, and the position waits for it
        if (block->seek != serial) {
            ring_.release();
            consumed_ = 0;
            continue;
        }
        const int count = std::min(frames - mixed.frames, block->frames - consumed_);
        std::memcpy(out + std::size_t(mixed.frames) * channels,
                    block->samples.data() + std::size_t(consumed_) * channels,
                    std::size_t(count) * channels * sizeof(std::int16_t));
        mixed.frames += count;
        consumed_ += count;
        position_.store(block->start + consumed_, std::memory_order_release);
        playedSerial_.store(serial, std::memory_order_release);
        if (consumed_ < block->frames)
            continue;
        const bool last = block->last;
        ring_.release();
        consumed_ = 0;
        if (last) {
            std::uint64_t expected = word;
            // A window thread's change in the meantime wins: the file then stops or moves as it asked.
            mixed.ended = control_.compare_exchange_strong(
                expected, control(serial, PlayState::Stopped, true) | playedOutBit, std::memory_order_acq_rel);
            mixed.playing = !mixed.ended;
            return mixed;
        }
    }
    return mixed;
}

// ---- Worker thread ---------------------------------------------------------------------------------

bool Track::startSegment(AudioFormat format, std::int64_t startFrame, std::int64_t nativeStart, std::int64_t base)
{
    segment_.format = format;
    segment_.start = startFrame;
    segment_.base = base;
    segment_.nativeStart = nativeStart;
    segment_.nativeFrames = 0;
    segment_.produced = 0;
    recent_.clear();
    held_.clear();
    converter_.reset();
    if (format == device_)
        return true;
    // The fewest native frames that make a whole number of device frames (160 at 48 kHz, 1 at 22.05).
    putFrames_ = format.rate > 0 ? format.rate / std::gcd(format.rate, device_.rate) : 1;
    if (putFrames_ > AudioDecoder::maxReadFrames)
        putFrames_ = 1;
    converter_.reset(SDL_NewAudioStream(AUDIO_S16SYS, Uint8(format.channels), format.rate, AUDIO_S16SYS,
                                        Uint8(device_.channels), device_.rate));
    if (!converter_)
        std::fprintf(stderr,
                     "tunebox: cannot convert %d Hz, %d channels to the device's format (%s); the file ends here\n",
                     format.rate, format.channels, SDL_GetError());
    return converter_ != nullptr;
}

void Track::drainConverter()
{
    segment_.produced += audio::drainAudioStream(converter_.get(), pending_, device_.channels);
}

void Track::convert(const std::int16_t* samples, int frames)
{
    segment_.nativeFrames += frames;
    if (!converter_) {
        pending_.insert(pending_.end(), samples, samples + std::size_t(frames) * device_.channels);
        segment_.produced += frames;
        return;
    }
    const auto channels = std::size_t(segment_.format.channels);
    // The last frames fed, for the end of the segment.
    const std::size_t kept = std::min(std::size_t(frames), std::size_t(tailFrames)) * channels;
    recent_.insert(recent_.end(), samples + std::size_t(frames) * channels - kept,
                   samples + std::size_t(frames) * channels);
    if (recent_.size() > std::size_t(tailFrames) * channels)
        recent_.erase(recent_.begin(), recent_.end() - std::ptrdiff_t(std::size_t(tailFrames) * channels));
    // SDL's resampler makes a whole number of frames of each put and drops the fraction left over, so
    // frames are put in runs that convert to whole device frames; otherwise the sound would run ahead
    // of its frame count, a frame or so every 4608, and the end would be padded with that much silence.
    held_.insert(held_.end(), samples, samples + std::size_t(frames) * channels);
    const std::size_t whole = held_.size() / channels / std::size_t(putFrames_) * std::size_t(putFrames_);
    if (whole == 0)
        return;
    const int put = SDL_AudioStreamPut(converter_.get(), held_.data(), int(whole * channels * sizeof(std::int16_t)));
    held_.erase(held_.begin(), held_.begin() + std::ptrdiff_t(whole * channels));
    if (put == 0)
        drainConverter();
}

void Track::finishSegment()
{
    if (converter_) {
        // SDL's resampler keeps its last frames back until more input comes. What brings them out is
        // the sound mirrored about its last frame (odd, so that it carries on with the same level and
        // slope) and then silence: silence straight after the last frame would bend the frames before
        // it towards zero, a click where another file follows. The count is cut to the exact one below.
        const auto channels = std::size_t(segment_.format.channels);
        std::vector<std::int16_t> tail(std::size_t(std::max(64, segment_.format.rate / 50)) * channels, 0);
        const std::size_t held = recent_.size() / channels;
        for (std::size_t k = 1; k < held && k <= tail.size() / channels; ++k) {
            for (std::size_t channel = 0; channel < channels; ++channel) {
                const int last = recent_[(held - 1) * channels + channel];
                const int mirrored = 2 * last - recent_[(held - 1 - k) * channels + channel];
                tail[(k - 1) * channels + channel] = std::int16_t(std::clamp(mirrored, -32768, 32767));
            }
        }
        held_.insert(held_.end(), tail.begin(), tail.end());
        SDL_AudioStreamPut(converter_.get(), held_.data(), int(held_.size() * sizeof(std::int16_t)));
        held_.clear();
        SDL_AudioStreamFlush(converter_.get());
        drainConverter();
    }
    const std::int64_t end = audio::addFrames(
        segment_.base, toDevice(audio::addFrames(segment_.nativeStart, segment_.nativeFrames), segment_.format.rate));
    const std::int64_t wanted = std::max<std::int64_t>(0, end - segment_.start);
    const std::int64_t extra = segment_.produced - wanted;
    const auto pendingFrames = std::int64_t(pending_.size()) / device_.channels;
    if (extra > 0)
        pending_.resize(std::size_t(pendingFrames - std::min(extra, pendingFrames)) * device_.channels);
    else if (extra < 0)
        pending_.resize(pending_.size() + std::size_t(-extra) * device_.channels, 0);
    segment_.produced = wanted;
}

bool Track::pushPending(std::uint32_t serial)
{
    const auto total = std::int64_t(pending_.size()) / device_.channels;
    std::int64_t sent = 0;
    bool complete = true;
    for (;;) {
        const std::int64_t left = total - sent;
        if (!final_ && left < SampleRing::blockFrames)
            break;
        SampleBlock* block = ring_.writable();
        if (!block) {
            complete = false;
            break;
        }
        const int count = int(std::min<std::int64_t>(left, SampleRing::blockFrames));
        block->seek = serial;
        block->start = pendingStart_ + sent;
        block->frames = count;
        block->last = final_ && count == left;
        // The last block of a file sought to its very end holds nothing, and nothing is there to copy.
        if (count > 0)
            std::memcpy(block->samples.data(), pending_.data() + sent * device_.channels,
                        std::size_t(count) * device_.channels * sizeof(std::int16_t));
        sent += count;
        const bool last = block->last;
        ring_.publish();
        if (last)
            break;
    }
    pending_.erase(pending_.begin(), pending_.begin() + std::ptrdiff_t(sent * device_.channels));
    pendingStart_ += sent;
    return complete;
}

std::optional<std::chrono::microseconds> Track::refillWait(std::uint64_t word) const
{
    if (stateOf(word) != PlayState::Playing)
        return std::nullopt;
    // Half the ring, about a third of a second: refilled then, the ring still holds as much again, many
    // times what decoding it takes even in a sanitizer's build.
    return std::chrono::microseconds(std::int64_t(SampleRing::blockCount) * SampleRing::blockFrames * 500'000
                                     / device_.rate);
}

std::optional<std::chrono::microseconds> Track::endWait(std::uint64_t word, std::uint32_t serial) const
{
    const auto refill = refillWait(word);
    if (!refill || playedSerial_.load(std::memory_order_acquire) != serial)
        return refill;
    // The whole file is in the ring: the worker wakes next just after its last frame is due, to tell it.
    const std::int64_t left = std::max<std::int64_t>(0, pendingStart_ - position_.load(std::memory_order_acquire));
    const auto due = std::chrono::microseconds(left * 1'000'000 / device_.rate) + std::chrono::milliseconds(5);
    return std::min(*refill, due);
}

void Track::sleep(std::uint64_t seen, std::optional<std::chrono::microseconds> timeout)
{
    if (hold_)
        hold_(Point::WorkerSleeps);
    std::unique_lock lock(sleepMutex_);
    const auto woken = [&] { return quit_ || wakes_ != seen; };
    if (timeout)
        wake_.wait_for(lock, *timeout, woken);
    else
        wake_.wait(lock, woken);
}

void Track::work()
{
    std::vector<std::int16_t> decoded(std::size_t(AudioDecoder::maxReadFrames) * maxFileChannels);
    std::uint32_t serial = 0;
    std::uint32_t toldEnd = 0;  // the serial whose playing out was told
    bool ended = false;         // everything up to the end of the file is in the ring
    for (;;) {
        std::uint64_t seen = 0;
        {
            const std::lock_guard lock(sleepMutex_);
            if (quit_)
                return;
            // Seen before anything else is looked at, so that whatever changes after it ends the sleep.
            seen = wakes_;
        }
        const std::uint64_t word = control_.load(std::memory_order_acquire);
        if (serialOf(word) != serial) {
            serial = serialOf(word);
            const std::int64_t frame = seekFrame_.load(std::memory_order_relaxed);
            const std::int64_t native = audio::rescaleFrames(frame, device_.rate, first_.rate);
            pending_.clear();
            pendingStart_ = frame;
            final_ = false;
            ended = false;
            const bool converts = startSegment(first_, frame, native, 0);
            segment_.fromStart = frame == 0;
            if (!converts || !decoder_->seek(native)) {
                final_ = true;
                segment_.produced = 0;
            }
        }
        if ((word & playedOutBit) != 0 && serialOf(word) == serial && toldEnd != serial) {
            toldEnd = serial;
            tell();
        }
        if (ended) {
            sleep(seen, endWait(word, serial));
            continue;
        }
        if (final_ || std::int64_t(pending_.size()) / device_.channels >= SampleRing::blockFrames) {
            const bool complete = pushPending(serial);
            ended = final_ && complete;
            if (!complete)
                sleep(seen, refillWait(word));
            if (!complete || final_)
                continue;
        }
        const int got = decoder_->read(decoded.data(), AudioDecoder::maxReadFrames);
        bool converts = true;
        if (got > 0 && decoder_->format() != segment_.format) {
            // A concatenated stream of another rate: what came before ends exactly, then this one starts.
            finishSegment();
            const std::int64_t end = segment_.start + segment_.produced;
            const bool fromStart = segment_.fromStart;
            converts = startSegment(decoder_->format(), end, 0, end);
            segment_.fromStart = fromStart;
        }
        if (got > 0 && converts) {
            convert(decoded.data(), got);
            continue;
        }
        if (converts)
            finishSegment();
        final_ = true;
        const std::int64_t end = segment_.start + segment_.produced;
        // Played from the start to here, the file's true length is known, whatever a header said.
        if (got == 0 && segment_.fromStart && end > 0 && end != length_.load()) {
            length_.store(end, std::memory_order_release);
            lengthExact_.store(true, std::memory_order_release);
        }
    }
}

}  // namespace tunebox

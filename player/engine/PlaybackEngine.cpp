// The loaded Track, its play requests to the device, volume and balance applied as the callback copies
// the Track's frames out, and the reaper that frees the tracks replaced.
#include "player/engine/PlaybackEngine.h"

#include "player/engine/ClosingTime.h"
#include "player/engine/Track.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <vector>

namespace tunebox {
namespace {

// CD rate in stereo, for balance; 2048 frames a buffer, about 46 ms. Through PipeWire the audio thread
// wakes once a server cycle, and the server sizes its cycle from the buffer: 1024 frames meant 94
// wake-ups a second, 2048 mean 47, and a resumed file is heard no later (its new stream's first
// buffer sounds at once).
constexpr audio::DeviceFormat musicFormat{44100, 2, 2048};
// A pause this long closes the device; play opens it again in about 15 ms through PipeWire.
constexpr std::chrono::seconds pauseLinger{2};
// How long the engine's end waits for the tracks it frees: a file on a network that stopped answering
// may hold a read up for minutes, and closing the player must not.
constexpr std::chrono::seconds closeWait{1};

}  // namespace

// The tracks replaced, and the count of callbacks inside render(). A track is freed once its threads
// have ended, each track on its own (one whose read hangs holds up no other), and only once the count
// has been seen at zero after it left current_: a callback that comes later reads the new one.
struct PlaybackEngine::Reaper {
    std::atomic<int> rendering{0};
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::unique_ptr<Track>> tracks;  // told to leave
    bool quit = false;
    bool done = false;

    // A thread of a track has ended (on that thread).
    void threadEnded()
    {
        // Taken, so that the notification cannot fall between the reaper's look and its wait.
        {
            const std::lock_guard lock(mutex);
        }
        changed.notify_all();
    }

    void run()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            const auto ended = std::find_if(tracks.begin(), tracks.end(),
                                            [](const std::unique_ptr<Track>& track) { return track->threadsEnded(); });
            if (ended == tracks.end()) {
                if (quit && tracks.empty())
                    break;
                changed.wait(lock);
                continue;
            }
            std::unique_ptr<Track> track = std::move(*ended);
            tracks.erase(ended);
            lock.unlock();
            // A callback takes a fraction of a millisecond; this sleeps only while one is inside.
            while (rendering.load() != 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            track.reset();
            lock.lock();
        }
        done = true;
        changed.notify_all();
    }
};

PlaybackEngine::PlaybackEngine(std::function<void()> changed)
    : changed_(std::move(changed)), reaper_(std::make_shared<Reaper>()), device_(musicFormat, pauseLinger)
{
    // While the device has no server, the position stands still: whoever shows that the file plays
    // hears of it, and of the sound's return.
    device_.onFailedChange(changed_);
    device_.add(*this);
}

PlaybackEngine::~PlaybackEngine()
{
    device_.close();
    current_.store(nullptr);
    next_.store(nullptr);
    retire(std::move(track_));
    retire(std::move(ahead_));
    if (!reaperThread_.joinable())
        return;
    std::unique_lock lock(reaper_->mutex);
    reaper_->quit = true;
    reaper_->changed.notify_all();
    // Within what is left of the program's own second at exit, the audio device's wait included.
    if (reaper_->changed.wait_until(lock, closing::waitUntil(closeWait), [this] { return reaper_->done; })) {
        lock.unlock();
        reaperThread_.join();
        return;
    }
    // The reaper keeps what it shares alive, and the tracks it holds have been silenced: once the read
    // returns, if it ever does before the process ends, it frees them and ends.
    std::fprintf(stderr, "tunebox: a file being read does not answer; the player closes without it\n");
    reaperThread_.detach();
}

void PlaybackEngine::retire(std::unique_ptr<Track> track)
{
    if (!track)
        return;
    // The player may be gone before the track is.
    track->leave();
    const std::lock_guard lock(reaper_->mutex);
    reaper_->tracks.push_back(std::move(track));
    if (!reaperThread_.joinable())
        reaperThread_ = std::thread([reaper = reaper_] { reaper->run(); });
    reaper_->changed.notify_all();
}

void PlaybackEngine::load(std::unique_ptr<AudioDecoder> decoder)
{
    dropNext();
    auto track = std::make_unique<Track>(std::move(decoder), format(), changed_,
                                         [reaper = reaper_.get()] { reaper->threadEnded(); });
    current_.store(track.get());
    std::swap(track_, track);
    retire(std::move(track));
}

const Tags& PlaybackEngine::tags() const
{
    static const Tags none;
    return track_ ? track_->tags() : none;
}

void PlaybackEngine::preload(std::string path)
{
    preload(Track::Opener([path = std::move(path)](std::string& error) { return openAudioDecoder(path, error); }));
}

void PlaybackEngine::preload(Track::Opener opener)
{
    dropNext();
    if (!track_)
        return;
    auto track = std::make_unique<Track>(std::move(opener), format(), changed_,
                                         [reaper = reaper_.get()] { reaper->threadEnded(); });
    // Playing already, so that its worker keeps its ring full without being woken by the callback, which
    // only starts copying from it.
    track->play();
    ahead_ = std::move(track);
    next_.store(ahead_.get());
}

bool PlaybackEngine::dropNext()
{
    if (!ahead_)
        return false;
    // Whoever takes it out of next_ has it: from here on the callback cannot start it.
    if (next_.exchange(nullptr) == ahead_.get()) {
        retire(std::move(ahead_));
        return false;
    }
    promote();
    return true;
}

bool PlaybackEngine::advance()
{
    if (!ahead_ || next_.load() != nullptr)
        return false;
    promote();
    return true;
}

std::optional<std::string> PlaybackEngine::nextRefused()
{
    std::optional<std::string> why = ahead_ ? ahead_->failure() : std::nullopt;
    // One that failed to open is never started by the callback, so this drops it.
    if (why)
        dropNext();
    return why;
}

void PlaybackEngine::promote()
{
    // The callback has moved current_ on, or does before its render returns, which the reaper waits for.
    std::unique_ptr<Track> played = std::move(track_);
    track_ = std::move(ahead_);
    retire(std::move(played));
}

PlayState PlaybackEngine::state() const
{
    return track_ ? track_->state() : PlayState::Stopped;
}

std::int64_t PlaybackEngine::positionFrames() const
{
    return track_ ? track_->position() : 0;
}

std::int64_t PlaybackEngine::lengthFrames() const
{
    return track_ ? track_->length() : 0;
}

bool PlaybackEngine::lengthIsExact() const
{
    return track_ && track_->lengthIsExact();
}

bool PlaybackEngine::ended() const
{
    return track_ && track_->atEnd();
}

bool PlaybackEngine::heard() const
{
    return device_.state() != audio::AudioDevice::State::Failed;
}

bool PlaybackEngine::play()
{
    // A device without its server takes the request too: it plays once the server is back.
    if (!track_)
        return false;
    // A file that has played out starts again from its beginning: there is nothing left to resume.
    if (track_->atEnd() || track_->position() >= track_->length())
        track_->stop();
    track_->play();
    device_.wake();
    return true;
}

bool PlaybackEngine::pause()
{
    dropNext();
    if (!track_)
        return false;
    track_->pause();
    return true;
}

bool PlaybackEngine::stop()
{
    dropNext();
    if (!track_)
        return false;
    track_->stop();
    return true;
}

bool PlaybackEngine::seek(std::int64_t frame)
{
    dropNext();
    if (!track_)
        return false;
    track_->seek(frame);
    return true;
}

bool PlaybackEngine::restartIfEnded()
{
    if (!track_)
        return false;
    // A file ahead that has started since is what plays now: nothing has ended.
    if (track_->atEnd() && !dropNext()) {
        track_->stop();
        track_->play();
        device_.wake();
    }
    return true;
}

void PlaybackEngine::setGains(float left, float right)
{
    gains_.store(Gains{left, right});
}

bool PlaybackEngine::render(std::int16_t* out, int frames)
{
    // Counted in before the track is read, so that the reaper, seeing no callback inside, knows that
    // the next one reads the track that replaced the one it frees.
    reaper_->rendering.fetch_add(1);
    Track* track = current_.load();
    bool playing = false;
    if (track) {
        const Track::Mixed mixed = track->mix(out, frames);
        playing = mixed.playing;
        // The file ahead starts on the frame after the last one of this file, if it is open by then.
        Track* next = mixed.ended ? next_.load() : nullptr;
        if (next && next->opened() && next_.compare_exchange_strong(next, nullptr)) {
            current_.store(next);
            const std::size_t offset = std::size_t(mixed.frames) * std::size_t(device_.format().channels);
            playing = next->mix(out + offset, frames - mixed.frames).playing;
        }
        applyGains(out, frames);
    }
    reaper_->rendering.fetch_sub(1);
    return playing;
}

bool PlaybackEngine::wantsToSound() const
{
    // Counted in as a callback is, so that the reaper does not free the track read here.
    reaper_->rendering.fetch_add(1);
    const Track* track = current_.load();
    const bool wants = track && track->state() == PlayState::Playing;
    reaper_->rendering.fetch_sub(1);
    return wants;
}

void PlaybackEngine::applyGains(std::int16_t* samples, int frames) const
{
    const Gains gains = gains_.load();
    if (gains.left == 1.0f && gains.right == 1.0f)
        return;
    const int channels = device_.format().channels;
    // Channels beyond the front pair, and a mono device, follow the volume alone.
    const float others = std::max(gains.left, gains.right);
    for (int frame = 0; frame < frames; ++frame) {
        for (int channel = 0; channel < channels; ++channel) {
            const float gain = channels == 1 ? others : channel == 0 ? gains.left : channel == 1 ? gains.right : others;
            std::int16_t& sample = samples[frame * channels + channel];
            sample = std::int16_t(std::lrintf(float(sample) * gain));
        }
    }
}

}  // namespace tunebox

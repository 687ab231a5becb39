// The loaded Track, its play requests to the device, and volume and balance applied as the callback
// copies the Track's frames out.
#include "player/PlaybackEngine.h"

#include "player/Track.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace tunebox {
namespace {

// CD rate in stereo, for balance; 1024 frames a buffer, about 23 ms.
constexpr toolkit::DeviceFormat musicFormat{44100, 2, 1024};
// A pause this long closes the device; play opens it again in about as long as one buffer takes.
constexpr std::chrono::seconds pauseLinger{2};

}  // namespace

PlaybackEngine::PlaybackEngine(std::function<void()> changed)
    : changed_(std::move(changed)), device_(musicFormat, pauseLinger)
{
    device_.add(*this);
}

PlaybackEngine::~PlaybackEngine()
{
    device_.close();
}

void PlaybackEngine::load(std::unique_ptr<AudioDecoder> decoder)
{
    auto track = std::make_unique<Track>(std::move(decoder), format(), changed_);
    {
        const std::lock_guard lock(trackMutex_);
        std::swap(track_, track);
    }
    // The old track leaves once the callback no longer reaches it, on a thread of its own: its worker may
    // be in the middle of a read or a seek of a long file, which the window thread does not wait for.
    // Its count tells no one from here on, since the player may be gone before the track is.
    if (track) {
        track->stopCounting();
        std::thread([old = std::move(track)] {}).detach();
    }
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

bool PlaybackEngine::play()
{
    if (!track_ || device_.state() == toolkit::AudioDevice::State::Failed)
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
    if (!track_)
        return false;
    track_->pause();
    return true;
}

bool PlaybackEngine::stop()
{
    if (!track_)
        return false;
    track_->stop();
    return true;
}

bool PlaybackEngine::seek(std::int64_t frame)
{
    if (!track_)
        return false;
    track_->seek(frame);
    return true;
}

bool PlaybackEngine::restartIfEnded()
{
    if (!track_)
        return false;
    if (track_->atEnd()) {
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
    const std::lock_guard lock(trackMutex_);
    if (!track_)
        return false;
    const bool wasPlaying = track_->state() == PlayState::Playing;
    const bool playing = track_->mix(out, frames);
    applyGains(out, frames);
    if (wasPlaying && !playing && track_->atEnd() && changed_)
        changed_();
    return playing;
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

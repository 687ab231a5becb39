// Owns SDL_mixer's music hook and a post-mix effect for volume and balance. The hook points straight at
// the loaded Track; replacing it goes through Mix_HookMusic, which holds SDL's device lock for the
// swap, so the old Track is out of the callback before it is destroyed.
#include "player/PlaybackEngine.h"

#include "player/Track.h"
#include "toolkit/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

namespace tunebox {
namespace {

// SDL_mixer has one music hook; the engine that holds it. Window thread only.
PlaybackEngine* hookOwner = nullptr;

void mixTrack(void* track, Uint8* stream, int bytes)
{
    // SDL_mixer has already filled the buffer with silence; whatever is not written stays silent.
    auto* playing = static_cast<Track*>(track);
    const int frames = bytes / (playing->channels() * int(sizeof(std::int16_t)));
    playing->mix(reinterpret_cast<std::int16_t*>(stream), frames);
}

}  // namespace

PlaybackEngine::PlaybackEngine() = default;

PlaybackEngine::~PlaybackEngine()
{
    detach();
}

bool PlaybackEngine::attach()
{
    if (attached_)
        return true;
    if (!toolkit::openAudio())
        return false;
    const std::optional<toolkit::DeviceFormat> device = toolkit::deviceFormat();
    if (!device)
        return false;
    if (hookOwner)
        hookOwner->detach();
    format_ = AudioFormat{device->rateHz, device->channels};
    // The effect's removal callback is also how a closed device makes itself known.
    if (Mix_RegisterEffect(MIX_CHANNEL_POST, applyGains, effectRemoved, this) == 0)
        return false;
    hookOwner = this;
    attached_ = true;
    return true;
}

void PlaybackEngine::detach()
{
    if (!attached_)
        return;
    Mix_HookMusic(nullptr, nullptr);
    detaching_ = true;
    Mix_UnregisterEffect(MIX_CHANNEL_POST, applyGains);
    detaching_ = false;
    attached_ = false;
    if (hookOwner == this)
        hookOwner = nullptr;
    dropTrack();
}

void PlaybackEngine::effectRemoved(int, void* self)
{
    auto* engine = static_cast<PlaybackEngine*>(self);
    if (engine->detaching_)
        return;
    // Mix_CloseAudio is closing the device under us (SDL's device lock is held and recursive). The hook
    // would outlive the device and be called with this engine's track after a reopen, so it goes now.
    Mix_HookMusic(nullptr, nullptr);
    engine->attached_ = false;
    if (hookOwner == engine)
        hookOwner = nullptr;
    engine->dropTrack();
}

void PlaybackEngine::dropTrack()
{
    Mix_HookMusic(nullptr, nullptr);
    track_.reset();
}

void PlaybackEngine::load(std::unique_ptr<AudioDecoder> decoder)
{
    auto track = std::make_unique<Track>(std::move(decoder), format_);
    Mix_HookMusic(mixTrack, track.get());
    // The old track leaves here, after the hook no longer reaches it.
    std::swap(track_, track);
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

bool PlaybackEngine::play()
{
    if (!track_)
        return false;
    // A file that has played out starts again from its beginning: there is nothing left to resume.
    if (track_->atEnd() || track_->position() >= track_->length())
        track_->stop();
    track_->play();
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
    }
    return true;
}

void PlaybackEngine::setGains(float left, float right)
{
    gains_.store(Gains{left, right});
}

void PlaybackEngine::applyGains(int, void* stream, int bytes, void* self)
{
    const auto* engine = static_cast<const PlaybackEngine*>(self);
    const Gains gains = engine->gains_.load();
    if (gains.left == 1.0f && gains.right == 1.0f)
        return;
    const int channels = engine->format_.channels;
    // Channels beyond the front pair, and a mono device, follow the volume alone.
    const float others = std::max(gains.left, gains.right);
    auto* samples = static_cast<std::int16_t*>(stream);
    const int frames = bytes / (channels * int(sizeof(std::int16_t)));
    for (int frame = 0; frame < frames; ++frame) {
        for (int channel = 0; channel < channels; ++channel) {
            const float gain = channels == 1 ? others : channel == 0 ? gains.left : channel == 1 ? gains.right : others;
            std::int16_t& sample = samples[frame * channels + channel];
            sample = std::int16_t(std::lrintf(float(sample) * gain));
        }
    }
}

}  // namespace tunebox

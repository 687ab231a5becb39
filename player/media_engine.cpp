// Plays the loaded file through SDL_mixer's music hook, so the frame counter advances by exactly what was
// mixed, and applies volume and balance as float gains on the final mix.
#include "player/media_engine.h"

#include "toolkit/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

namespace tunebox {
namespace {

// SDL_mixer has one music hook; the engine that holds it. GUI thread only.
PlaybackEngine* hookOwner = nullptr;

}  // namespace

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
    int rate = 0;
    Uint16 sampleFormat = 0;
    int channels = 0;
    if (Mix_QuerySpec(&rate, &sampleFormat, &channels) == 0 || sampleFormat != AUDIO_S16SYS || rate <= 0
        || channels <= 0)
        return false;
    if (hookOwner)
        hookOwner->detach();
    format_ = DeviceFormat{rate, channels};
    // The effect's removal callback is also how a closed device makes itself known.
    if (Mix_RegisterEffect(MIX_CHANNEL_POST, applyGains, effectRemoved, this) == 0)
        return false;
    Mix_HookMusic(mixMusic, this);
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
    dropSource();
}

void PlaybackEngine::effectRemoved(int, void* self)
{
    auto* engine = static_cast<PlaybackEngine*>(self);
    if (engine->detaching_)
        return;
    // Mix_CloseAudio is closing the device under us (SDL's device lock is held and recursive). The hook
    // would outlive the device and be called with this engine after a reopen, so it goes now.
    Mix_HookMusic(nullptr, nullptr);
    engine->attached_ = false;
    if (hookOwner == engine)
        hookOwner = nullptr;
    engine->dropSource();
}

void PlaybackEngine::dropSource()
{
    std::unique_ptr<AudioSource> old;
    {
        const std::lock_guard lock(mutex_);
        old = std::move(source_);
        state_ = PlayState::Stopped;
        frame_ = 0;
        length_ = 0;
        atEnd_ = false;
    }
}

void PlaybackEngine::load(std::unique_ptr<AudioSource> source)
{
    const std::int64_t length = source->lengthFrames();
    {
        const std::lock_guard lock(mutex_);
        std::swap(source_, source);
        state_ = PlayState::Stopped;
        frame_ = 0;
        length_ = length;
        atEnd_ = false;
    }
    // The old file is freed here, outside the lock, so the audio thread never waits for it.
}

bool PlaybackEngine::loaded() const
{
    const std::lock_guard lock(mutex_);
    return source_ != nullptr;
}

PlayState PlaybackEngine::state() const
{
    const std::lock_guard lock(mutex_);
    return state_;
}

std::int64_t PlaybackEngine::positionFrames() const
{
    const std::lock_guard lock(mutex_);
    return frame_;
}

std::int64_t PlaybackEngine::lengthFrames() const
{
    const std::lock_guard lock(mutex_);
    return length_;
}

bool PlaybackEngine::seekLocked(std::int64_t frame)
{
    if (!source_->seek(frame))
        return false;
    frame_ = frame;
    atEnd_ = false;
    return true;
}

bool PlaybackEngine::play()
{
    const std::lock_guard lock(mutex_);
    if (!source_)
        return false;
    // A file that has played out starts again from its beginning: there is nothing left to resume.
    if ((atEnd_ || frame_ >= length_) && !seekLocked(0))
        return false;
    state_ = PlayState::Playing;
    return true;
}

bool PlaybackEngine::pause()
{
    const std::lock_guard lock(mutex_);
    if (!source_)
        return false;
    if (state_ == PlayState::Playing)
        state_ = PlayState::Paused;
    return true;
}

bool PlaybackEngine::stop()
{
    const std::lock_guard lock(mutex_);
    if (!source_)
        return false;
    state_ = PlayState::Stopped;
    return seekLocked(0);
}

bool PlaybackEngine::seek(std::int64_t frame)
{
    const std::lock_guard lock(mutex_);
    if (!source_)
        return false;
    frame = std::clamp<std::int64_t>(frame, 0, length_);
    if (frame == length_) {
        // At the end is where a file that played out rests.
        state_ = PlayState::Stopped;
        frame_ = length_;
        atEnd_ = true;
        return true;
    }
    return seekLocked(frame);
}

bool PlaybackEngine::restartIfEnded()
{
    const std::lock_guard lock(mutex_);
    if (!source_)
        return false;
    if (!atEnd_)
        return true;
    if (!seekLocked(0))
        return false;
    state_ = PlayState::Playing;
    return true;
}

void PlaybackEngine::setGains(float left, float right)
{
    gains_.store(Gains{left, right});
}

void PlaybackEngine::mixMusic(void* self, unsigned char* stream, int bytes)
{
    auto* engine = static_cast<PlaybackEngine*>(self);
    const std::lock_guard lock(engine->mutex_);
    if (engine->state_ != PlayState::Playing || !engine->source_)
        return;
    // SDL_mixer has already filled the buffer with silence; whatever is not written stays silent.
    const int frames = bytes / (engine->format_.channels * int(sizeof(std::int16_t)));
    const int wanted = int(std::min<std::int64_t>(frames, engine->length_ - engine->frame_));
    const int got = wanted > 0 ? engine->source_->read(reinterpret_cast<std::int16_t*>(stream), wanted) : 0;
    engine->frame_ += got;
    if (got < frames) {
        engine->state_ = PlayState::Stopped;
        engine->frame_ = engine->length_;
        engine->atEnd_ = true;
    }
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

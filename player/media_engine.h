#pragma once
// The playing half of the media component: it owns SDL_mixer's music hook and a post-mix effect, and
// keeps the one true play position as a count of device frames. The GUI thread calls it; SDL's audio
// thread reads the loaded file through it.

#include "player/media_sources.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

namespace tunebox {

enum class PlayState { Stopped = 0, Paused = 1, Playing = 2 };

class PlaybackEngine {
public:
    PlaybackEngine() = default;
    ~PlaybackEngine();
    PlaybackEngine(const PlaybackEngine&) = delete;
    PlaybackEngine& operator=(const PlaybackEngine&) = delete;

    // Takes SDL_mixer's music slot on the shared device, opening the device if needed. A closed device
    // detaches the engine and drops its file; the next attach() takes the reopened one.
    bool attach();
    bool attached() const { return attached_; }
    DeviceFormat format() const { return format_; }

    // Replaces the loaded file, stopped at its start.
    void load(std::unique_ptr<AudioSource> source);
    bool loaded() const;

    PlayState state() const;
    std::int64_t positionFrames() const;
    std::int64_t lengthFrames() const;

    // Each returns false when no file is loaded (or the decoder refuses to seek).
    bool play();
    bool pause();
    bool stop();
    bool seek(std::int64_t frame);
    bool restartIfEnded();

    // Linear gains for the left and right channel of the final mix.
    void setGains(float left, float right);

private:
    struct Gains {
        float left = 1.0f;
        float right = 1.0f;
    };

    void detach();
    void dropSource();
    bool seekLocked(std::int64_t frame);
    static void mixMusic(void* engine, unsigned char* stream, int bytes);
    static void applyGains(int channel, void* stream, int bytes, void* engine);
    static void effectRemoved(int channel, void* engine);

    // Guards everything below that the audio thread reads. Lock order: SDL's device lock (held around
    // the callbacks), then this one; so no SDL_mixer call is made while holding it.
    mutable std::mutex mutex_;
    std::unique_ptr<AudioSource> source_;
    PlayState state_ = PlayState::Stopped;
    std::int64_t frame_ = 0;
    std::int64_t length_ = 0;
    bool atEnd_ = false;

    std::atomic<Gains> gains_{};
    DeviceFormat format_;
    bool attached_ = false;
    bool detaching_ = false;
};

}  // namespace tunebox

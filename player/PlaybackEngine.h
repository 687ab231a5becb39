#pragma once
// The playing half of the media component. The window thread opens a file and hands its decoder to
// the engine; a worker thread decodes ahead into a small ring, converting to the device's format as it
// goes; SDL_mixer's music hook copies from the ring and counts the device frames it plays, so the
// position is exact to one frame. The window thread and the audio callback share only atomics, and
// the window thread never decodes, seeks a decoder or waits for the worker.

#include "player/AudioDecoder.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace tunebox {

enum class PlayState { Stopped = 0, Paused = 1, Playing = 2 };

class Track;

class PlaybackEngine {
public:
    PlaybackEngine();
    ~PlaybackEngine();
    PlaybackEngine(const PlaybackEngine&) = delete;
    PlaybackEngine& operator=(const PlaybackEngine&) = delete;

    // Takes SDL_mixer's music slot on the shared device, opening the device if needed. A closed device
    // detaches the engine and drops its file; the next attach() takes the reopened one.
    bool attach();
    bool attached() const { return attached_; }
    AudioFormat format() const { return format_; }

    // Replaces the loaded file, stopped at its start. The old file's threads end before this returns.
    void load(std::unique_ptr<AudioDecoder> decoder);
    bool loaded() const { return track_ != nullptr; }

    PlayState state() const;
    std::int64_t positionFrames() const;
    // In device frames; an estimate until lengthIsExact(), when a scan in the background has counted it.
    std::int64_t lengthFrames() const;
    bool lengthIsExact() const;

    // Each returns false when no file is loaded. Seeking only tells the worker where to decode next.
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
    void dropTrack();
    static void applyGains(int channel, void* stream, int bytes, void* engine);
    static void effectRemoved(int channel, void* engine);

    std::unique_ptr<Track> track_;
    std::atomic<Gains> gains_{};
    AudioFormat format_;
    bool attached_ = false;
    bool detaching_ = false;
};

}  // namespace tunebox

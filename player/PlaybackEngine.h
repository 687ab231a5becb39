#pragma once
// The playing half of the media component. The window thread opens a file and hands its decoder to
// the engine; a worker thread decodes ahead into a small ring, converting to the device's format as it
// goes; the engine is a source of the player's audio device, whose callback copies from the ring and
// counts the device frames it plays, so the position is exact to one frame. The window thread and the
// audio callback share only atomics, and the window thread never decodes, seeks a decoder, waits for
// the worker or opens the device. While nothing plays the device pauses and then closes.

#include "player/AudioDecoder.h"
#include "toolkit/AudioDevice.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace tunebox {

enum class PlayState { Stopped = 0, Paused = 1, Playing = 2 };

class Track;

class PlaybackEngine final : public toolkit::AudioSource {
public:
    // `changed` is called, from any thread, when the state changes by itself: the file played out, or
    // its exact length was counted.
    explicit PlaybackEngine(std::function<void()> changed = {});
    ~PlaybackEngine();
    PlaybackEngine(const PlaybackEngine&) = delete;
    PlaybackEngine& operator=(const PlaybackEngine&) = delete;

    AudioFormat format() const { return {device_.format().rateHz, device_.format().channels}; }
    toolkit::AudioDevice& device() { return device_; }

    // Replaces the loaded file, stopped at its start. The old file is out of the callback when this
    // returns; its threads end on their own, never waited for.
    void load(std::unique_ptr<AudioDecoder> decoder);
    bool loaded() const { return track_ != nullptr; }

    PlayState state() const;
    std::int64_t positionFrames() const;
    // In device frames; an estimate until lengthIsExact(), when a scan in the background has counted it.
    std::int64_t lengthFrames() const;
    bool lengthIsExact() const;
    // The file has played out (or was moved to its end) and rests there.
    bool ended() const;

    // Each returns false when no file is loaded (play also when no audio driver opens at all). Seeking
    // only tells the worker where to decode next.
    bool play();
    bool pause();
    bool stop();
    bool seek(std::int64_t frame);
    bool restartIfEnded();

    // Linear gains for the left and right channel of the final mix.
    void setGains(float left, float right);

    bool render(std::int16_t* out, int frames) override;

private:
    struct Gains {
        float left = 1.0f;
        float right = 1.0f;
    };
    void applyGains(std::int16_t* samples, int frames) const;

    const std::function<void()> changed_;
    std::atomic<Gains> gains_{};
    toolkit::AudioDevice device_;
    std::mutex trackMutex_;  // held by the callback while it reads the track, and for its swap
    std::unique_ptr<Track> track_;
};

}  // namespace tunebox

#pragma once
// The playing half of the media component. A file is opened off the window thread, which then hands
// its decoder to the engine, which makes it a Track: a worker thread decodes ahead into a small ring, converting to
// the device's format as it goes. The engine is a source of the player's audio device, whose callback
// copies from the ring and counts the device frames it plays, so the position is exact to one frame.
// The window thread owns the loaded track and is the only one to call the engine, but for render();
// the callback reaches the track through an atomic pointer and shares nothing else with the window
// thread but atomics. A track that is replaced goes to a thread of the engine's own, the reaper, which
// frees it once the callback can no longer reach it, so the window thread never waits for a worker's
// read or seek. While nothing plays the device pauses and then closes, and no thread of the engine wakes.
// A file to follow the one playing is opened and decoded ahead by a track of its own, which the callback
// starts within the buffer where the playing one ends, so that no frame falls between them.

#include "audio/AudioDevice.h"
#include "player/engine/AudioDecoder.h"
#include "player/engine/Track.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace tunebox {

class PlaybackEngine final : public audio::AudioSource {
public:
    // `changed` is called, from a thread of the track's (never the audio callback's), when the state
    // changes by itself: the file played out, or its exact length was counted.
    explicit PlaybackEngine(std::function<void()> changed = {});
    // Waits a second at most for the tracks' threads to end, and no later than the player's deadline at
    // exit (ClosingTime.h); one that a hung read holds up is left to end with the process, told nothing
    // more, and the engine says so on stderr.
    ~PlaybackEngine();
    PlaybackEngine(const PlaybackEngine&) = delete;
    PlaybackEngine& operator=(const PlaybackEngine&) = delete;

    AudioFormat format() const { return {device_.format().rateHz, device_.format().channels}; }
    audio::AudioDevice& device() { return device_; }

    // Replaces the loaded file, stopped at its start. Returns at once: the old track tells no one from
    // here on, and the reaper frees it once the callback is done with it.
    void load(std::unique_ptr<AudioDecoder> decoder);
    bool loaded() const { return track_ != nullptr; }
    // The loaded file's tags.
    const Tags& tags() const;

    // Opens `path` (or what `opener` opens) ahead, off this thread, to follow the loaded file once it
    // plays to its end; it replaces the one ahead before it. Until advance(), the loaded file stays the one that
    // sounded before, even once the callback has started the one ahead. dropNext() drops it, and so do loading,
    // pausing, stopping, seeking and a restart, unless it has started: then it becomes the loaded file, which these act
    // on, and dropNext() returns true.
    void preload(std::string path);
    void preload(Track::Opener opener);
    bool dropNext();
    // The window thread's turn after a change by itself: the file ahead has started, and is now the
    // loaded one (true); or it could not be opened (the reason, and it is dropped).
    bool advance();
    std::optional<std::string> nextRefused();

    PlayState state() const;
    std::int64_t positionFrames() const;
    // In device frames; an estimate until lengthIsExact(), when a scan in the background has counted it.
    std::int64_t lengthFrames() const;
    bool lengthIsExact() const;
    // The file has played out (or was moved to its end) and rests there.
    bool ended() const;
    // False while the device has lost its server (or no driver opens) and tries again: a file that
    // plays stands still, unheard, until it is back.
    bool heard() const;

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
    // The device's thread: only a file that plays keeps a device without its server trying again.
    bool wantsToSound() const override;

private:
    struct Gains {
        float left = 1.0f;
        float right = 1.0f;
    };
    static_assert(std::atomic<Gains>::is_always_lock_free);
    void applyGains(std::int16_t* samples, int frames) const;
    struct Reaper;
    void retire(std::unique_ptr<Track> track);
    bool takeNext();
    void promote();

    const std::function<void()> changed_;
    std::atomic<Gains> gains_{};
    std::unique_ptr<Track> track_;          // the window thread's
    std::atomic<Track*> current_{nullptr};  // the same track, as the callback reaches it
    // The file ahead: the window thread's, and, until the callback takes it to play or the window thread
    // takes it back, in next_. Once the callback has taken it, current_ points to it.
    std::unique_ptr<Track> ahead_;
    std::atomic<Track*> next_{nullptr};
    // Shared with the reaper's thread, which may outlive the engine if a hung read holds it up.
    const std::shared_ptr<Reaper> reaper_;
    std::thread reaperThread_;
    audio::AudioDevice device_;
};

}  // namespace tunebox

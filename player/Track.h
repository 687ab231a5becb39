#pragma once
// One loaded file as it plays: its decoder, owned by a worker thread that decodes ahead into the ring;
// the ring, read by the audio callback; and the play state, shared by the window thread and the
// callback through one atomic word. The window thread's calls only change atomics and wake the worker,
// which otherwise sleeps until the callback has made room in the ring.

#include "player/AudioDecoder.h"
#include "player/SampleRing.h"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tunebox {

enum class PlayState;

class Track {
public:
    // `lengthCounted` is called on the counting thread once the exact length of a long MP3 is known.
    Track(std::unique_ptr<AudioDecoder> decoder, AudioFormat device, std::function<void()> lengthCounted = {});
    ~Track();
    Track(const Track&) = delete;
    Track& operator=(const Track&) = delete;

    int channels() const { return device_.channels; }

    // Window thread.
    PlayState state() const;
    std::int64_t position() const;
    // An estimate until the length is counted, in the background, or known from playing to the end.
    std::int64_t length() const;
    bool lengthIsExact() const;
    void play();
    // Stops the length count, if it still runs, and tells no one of it from here on: the track is
    // leaving, and whoever was to be told may go before it does.
    void stopCounting();
    void pause();
    void stop();
    void seek(std::int64_t frame);
    bool atEnd() const;

    // The audio callback: copies up to `frames` device frames and leaves the rest of `out` as it is;
    // true while the track plays on.
    bool mix(std::int16_t* out, int frames);

private:
    void release();  // the callback: hands the oldest block back to the worker
    // The control word: the seek serial in the high half, then the end flag and the state.
    static std::uint64_t control(std::uint32_t serial, PlayState state, bool end);
    static std::uint32_t serialOf(std::uint64_t word) { return std::uint32_t(word >> 32); }
    static PlayState stateOf(std::uint64_t word);
    static bool endOf(std::uint64_t word) { return (word & 4) != 0; }
    template <typename Change>
    void updateControl(Change change);
    void seekTo(std::int64_t frame, PlayState state, bool end);

    // Worker thread.
    void work();
    void startSegment(AudioFormat format, std::int64_t startFrame, std::int64_t nativeStart, std::int64_t base);
    void convert(const std::int16_t* samples, int frames);
    void finishSegment();
    void drainConverter();
    bool pushPending(std::uint32_t serial);
    void wakeWorker();
    std::int64_t toDevice(std::int64_t nativeFrames, int rate) const;

    const AudioFormat device_;
    const AudioFormat first_;
    std::unique_ptr<AudioDecoder> decoder_;
    SampleRing ring_;

    std::atomic<std::uint64_t> control_;
    std::atomic<std::int64_t> seekFrame_{0};      // written by the window thread before a new serial
    std::atomic<std::int64_t> position_{0};       // written by the callback
    std::atomic<std::uint32_t> playedSerial_{0};  // the serial position_ belongs to
    std::atomic<std::int64_t> length_;
    std::atomic<bool> lengthExact_;
    // The count of a length that is not exact at once. Its thread is never waited for: it shares this
    // with the track, and a track that goes first only tells it to stop.
    struct CountedLength {
        std::atomic<bool> abort{false};
        std::atomic<std::int64_t> frames{-1};  // device frames, once counted
        std::mutex telling;                    // held to tell lengthCounted, and to stop that for good
        std::function<void()> lengthCounted;
    };
    std::shared_ptr<CountedLength> count_;
    int consumed_ = 0;  // callback only: frames taken from the oldest block

    // Worker only: the part of the file decoded since the last seek or change of format.
    struct Segment {
        AudioFormat format;
        std::int64_t start = 0;         // device frame where it began
        std::int64_t base = 0;          // device frame of its native frame 0
        std::int64_t nativeStart = 0;   // native frame it began at
        std::int64_t nativeFrames = 0;  // native frames decoded since
        std::int64_t produced = 0;      // device frames produced since
        bool fromStart = false;         // the run of segments began at the file's start
    } segment_;
    std::unique_ptr<SDL_AudioStream, void (*)(SDL_AudioStream*)> converter_{nullptr, SDL_FreeAudioStream};
    std::vector<std::int16_t> pending_;  // device frames converted but not yet in the ring
    std::int64_t pendingStart_ = 0;      // device frame of pending_'s first frame
    bool final_ = false;                 // pending_ ends the file

    std::atomic<bool> quit_{false};
    // Counts up for every reason the worker has to look again (a seek, quitting, room in the ring); the
    // worker sleeps on it with std::atomic::wait.
    std::atomic<std::uint32_t> wakeups_{0};
    std::thread worker_;
};

}  // namespace tunebox

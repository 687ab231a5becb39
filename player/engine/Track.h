#pragma once
// One loaded file as it plays. Its decoder belongs to a worker thread that decodes ahead into the ring;
// the ring is read by the audio callback; the play state is one atomic word that the window thread and
// the callback change. The callback only copies out of the ring and changes atomics: it never wakes the
// worker, which instead wakes on its own a few times a second while the track plays (often enough to
// refill the ring, and once more when the file's last frame is due, to tell that it played out). While
// the track does not play, the worker sleeps until the window thread's next call. A second thread counts
// the length of a file whose header does not say it exactly.

#include "audio/AudioStream.h"
#include "player/engine/AudioDecoder.h"
#include "player/engine/PlayState.h"
#include "player/engine/SampleRing.h"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tunebox {

class Track {
public:
    // Points where a test may hold a thread of a track, to force an interleaving that is otherwise a
    // matter of luck.
    enum class Point {
        WorkerSleeps,  // the worker: it has looked at the state, found nothing to do, and is about to sleep
        OwnerWoke,     // the destructor: it has asked the worker to quit and woken it, and is about to join
    };
    using Hold = std::function<void(Point)>;
    // Opens the file on the worker, for a track that follows another; null, with the reason, when it
    // cannot be played.
    using Opener = std::function<std::unique_ptr<AudioDecoder>(std::string& error)>;

    // `changed` is called on one of the track's own threads, never the audio callback's, when the track
    // changes by itself: it played to its end, the exact length of a long MP3 has been counted, or (for
    // a track made from an opener) its file could not be opened.
    // `threadEnded` is the last thing each of its threads does. A test's `hold` is called at each Point,
    // on the thread that reaches it; the engine gives none.
    Track(std::unique_ptr<AudioDecoder> decoder, AudioFormat device, std::function<void()> changed = {},
          std::function<void()> threadEnded = {}, Hold hold = {});
    // A track whose file is opened by its worker, so that a file to follow the one playing is opened
    // and decoded ahead off the window thread. It tells `changed` once it has failed to open.
    Track(Opener opener, AudioFormat device, std::function<void()> changed = {}, std::function<void()> threadEnded = {},
          Hold hold = {});
    // Ends both threads. It waits for a read or a seek of the decoder in progress, which a hung file may
    // hold up, so the engine runs it off the window thread, once threadsEnded().
    ~Track();
    Track(const Track&) = delete;
    Track& operator=(const Track&) = delete;

    // Window thread.
    PlayState state() const;
    std::int64_t position() const;
    // An estimate until the length is counted, in the background, or known from playing to the end.
    std::int64_t length() const;
    bool lengthIsExact() const;
    void play();
    void pause();
    void stop();
    void seek(std::int64_t frame);
    bool atEnd() const;
    // What the file's tags say; empty until opened().
    const Tags& tags() const;
    // The reason an opener's file could not be played, once it has failed; nullopt before.
    std::optional<std::string> failure() const;
    // From now on `changed` is called no more; returns once a call in progress has returned. The track
    // is leaving, and whoever was to be told may go before it does.
    void silence();

    // Any thread but the callback: tells the track's threads to end, and returns at once.
    void leave();
    // Whether they have ended, so that the destructor waits for nothing.
    bool threadsEnded() const;

    // Any thread: the file is open and decoding (always, for a track made from a decoder).
    bool opened() const { return opened_.load(std::memory_order_acquire); }

    // The audio callback: copies up to `frames` device frames and leaves the rest of `out` as it is.
    // Takes no lock and makes no system call.
    struct Mixed {
        int frames = 0;        // copied into `out`
        bool playing = false;  // the track plays on
        bool ended = false;    // its last frame was among them: what follows it may start right after
    };
    Mixed mix(std::int16_t* out, int frames);

private:
    // The control word: the seek serial in the high half, then whether the callback played the file
    // out (within this serial), the end flag and the state.
    static constexpr std::uint64_t playedOutBit = 8;
    static std::uint64_t control(std::uint32_t serial, PlayState state, bool end);
    static std::uint32_t serialOf(std::uint64_t word) { return std::uint32_t(word >> 32); }
    static PlayState stateOf(std::uint64_t word);
    static bool endOf(std::uint64_t word) { return (word & 4) != 0; }
    template <typename Change>
    void updateControl(Change change);
    void seekTo(std::int64_t frame, PlayState state, bool end);
    void wakeWorker();
    void tell();
    void threadDone();

    // Worker thread.
    void work();
    bool open();
    void adopt(std::unique_ptr<AudioDecoder> decoder);
    void sleep(std::uint64_t seen, std::optional<std::chrono::microseconds> timeout);
    std::optional<std::chrono::microseconds> refillWait(std::uint64_t word) const;
    std::optional<std::chrono::microseconds> endWait(std::uint64_t word, std::uint32_t serial) const;
    bool startSegment(AudioFormat format, std::int64_t startFrame, std::int64_t nativeStart, std::int64_t base);
    void convert(const std::int16_t* samples, int frames);
    void finishSegment();
    void drainConverter();
    bool pushPending(std::uint32_t serial);
    std::int64_t toDevice(std::int64_t nativeFrames, int rate) const;

    const AudioFormat device_;
    AudioFormat first_;  // the worker's, once it is open
    std::unique_ptr<AudioDecoder> decoder_;
    Opener open_;  // the worker's, until it has opened the file
    SampleRing ring_;
    // Written before opened_ or failed_ is raised, read only after.
    Tags tags_;
    std::string failure_;
    std::atomic<bool> opened_{false};
    std::atomic<bool> failed_{false};

    std::atomic<std::uint64_t> control_;
    std::atomic<std::int64_t> seekFrame_{0};      // written by the window thread before a new serial
    std::atomic<std::int64_t> position_{0};       // written by the callback
    std::atomic<std::uint32_t> playedSerial_{0};  // the serial position_ belongs to
    std::atomic<std::int64_t> length_{0};
    std::atomic<bool> lengthExact_{false};
    std::atomic<std::int64_t> counted_{-1};  // device frames, once the counting thread has counted them
    std::atomic<bool> abortCount_{false};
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
    audio::AudioStream converter_{nullptr, SDL_FreeAudioStream};
    static constexpr int tailFrames = 64;
    std::vector<std::int16_t> recent_;   // the segment's last native frames fed to the converter
    std::vector<std::int16_t> held_;     // native frames not yet put, short of a whole run
    int putFrames_ = 1;                  // the run
    std::vector<std::int16_t> pending_;  // device frames converted but not yet in the ring
    std::int64_t pendingStart_ = 0;      // device frame of pending_'s first frame
    bool final_ = false;                 // pending_ ends the file

    // Held to call changed_, and to stop that for good.
    std::mutex telling_;
    bool silenced_ = false;
    const std::function<void()> changed_;
    const std::function<void()> threadEnded_;
    const Hold hold_;
    std::atomic<int> endedThreads_{0};
    std::atomic<int> threads_{1};  // the worker, and the counter once it is started

    // The worker sleeps on wake_ until wakes_ moves on from what it saw before it last looked at the
    // state, or quit_ is set; both are written under sleepMutex_ by the window thread and the destructor.
    std::mutex sleepMutex_;
    std::condition_variable wake_;
    std::uint64_t wakes_ = 0;
    bool quit_ = false;
    std::thread worker_;
    std::thread counter_;
};

}  // namespace tunebox

#pragma once
// A program's one audio device over SDL2: its format, its callback, which mixes the registered sources
// with SDL_MixAudioFormat, and its life. A thread of its own opens the device when a source first has
// something to sound, pauses it once none sounds, closes it after an idle linger and opens it again on
// the next sound, so the window thread never waits for SDL and nothing wakes while nothing plays. When
// the chosen driver cannot open, the device falls back to SDL's dummy driver and says so once on
// stderr, so everything that plays keeps working, silently.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace toolkit {

// 16-bit signed samples in native byte order, interleaved. SDL converts to whatever the hardware uses,
// so a source always renders exactly this.
struct DeviceFormat {
    int rateHz;
    int channels;
    int bufferFrames;  // the callback's share each time: the latency of a new sound
};

// Something that sounds through the device: a cue voice, a playing file.
class AudioSource {
public:
    // The audio thread: writes up to `frames` frames into `out`, which holds silence, and says whether
    // it still sounds. Once every source says no, the device pauses until the next wake().
    virtual bool render(std::int16_t* out, int frames) = 0;

protected:
    ~AudioSource() = default;
};

class AudioDevice {
public:
    enum class State { Closed, Running, Paused, Failed };

    AudioDevice(DeviceFormat deviceFormat, std::chrono::milliseconds linger);
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    const DeviceFormat& format() const { return format_; }

    // Any thread but the audio thread. The callback reaches a source from its next buffer on; remove()
    // returns once the callback no longer can.
    void add(AudioSource& source);
    void remove(AudioSource& source);

    // A source has something to sound: the device opens or resumes, off the calling thread.
    void wake();

    // Closes the device and ends its thread; a later wake() starts both again.
    void close();
    // Closes every device of the program. Programs call it before they exit, so SDL's thread never
    // outlives what its callback reads.
    static void closeAll();

    // The linger a paused device waits before it closes.
    void setLinger(std::chrono::milliseconds linger);

    State state() const;
    // Waits until every wake() so far has been answered (the device runs, or no driver opens); false
    // on timeout. For tests and benchmarks.
    bool settle(std::chrono::milliseconds timeout);
    // How many times the device has been opened, the first included.
    unsigned opens() const;

private:
    static void callback(void* self, std::uint8_t* stream, int bytes);
    void mix(std::int16_t* out, int bytes);
    void run();
    bool open();
    void shut();

    const DeviceFormat format_;
    std::vector<std::int16_t> scratch_;  // audio thread: one source's share before it is mixed in

    // The sources, read by the callback under callbackMutex_, which nothing else holds while calling SDL.
    std::mutex callbackMutex_;
    std::vector<AudioSource*> sources_;

    // Each wake() counts one up; the callback reports the count it found silent, and the device rests
    // only if no wake came since.
    std::atomic<std::uint64_t> wakes_{0};
    std::uint64_t reportedSilent_ = 0;  // audio thread

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::thread worker_;
    std::uint32_t id_ = 0;     // the device's thread only, as is the next
    bool sdlStarted_ = false;  // SDL's audio is up, on the driver that opened
    State state_ = State::Closed;
    bool stopping_ = false;
    std::uint64_t silentAt_ = 0;  // the wake count the callback last found silent
    std::uint64_t answered_ = 0;  // the wake count the device last acted on
    std::chrono::milliseconds linger_;
    unsigned opens_ = 0;
};

}  // namespace toolkit

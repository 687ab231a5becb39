#pragma once
// A program's one audio device over SDL2: its format, its callback, which mixes the registered sources
// with SDL_MixAudioFormat, and its life. A thread of its own opens the device when a source first has
// something to sound (on SDL's PipeWire driver, else PulseAudio, else ALSA, else any of SDL's, unless
// SDL_AUDIODRIVER names one) and pauses or closes SDL's stream once none sounds (Paused), keeping SDL's
// audio up for an idle linger so the next sound comes quickly, then lets it go too (Closed); the window
// thread never waits for SDL and nothing wakes once the device has closed. A device that loses its
// server, or whose server hangs, is opened again with a back-off while something wants to sound; when
// the chosen driver cannot open at all the device plays on SDL's silent dummy driver (said once on
// stderr) and tries the chosen one again meanwhile.
//
// Who calls what: any thread but the audio thread calls the public functions; SDL's audio thread runs
// only the callback, which takes no lock, allocates nothing and makes no system call (it reads the
// sources through atomics and tells its silence through one); the device's own thread is the only one
// that calls SDL.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

namespace audio {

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
    // it still sounds. Once every source says no, the device pauses until the next wake(). It must not
    // block: remove() waits for it to return.
    virtual bool render(std::int16_t* out, int frames) = 0;
    // The device's thread, while no driver plays (the server went away): whether the source would
    // still sound, so that the device goes on trying to open only while one would. Must not call the
    // device.
    virtual bool wantsToSound() const { return true; }

protected:
    ~AudioSource() = default;
};

class AudioDevice {
public:
    // Failed: something wants to sound but no driver plays it now (the server went away, or not even
    // the dummy driver opens); the device tries again with a back-off while that lasts.
    enum class State { Closed, Running, Paused, Failed };

    // How many sources one device mixes.
    static constexpr int maxSources = 16;

    AudioDevice(DeviceFormat deviceFormat, std::chrono::milliseconds linger);
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    const DeviceFormat& format() const { return format_; }

    // The callback reaches a source from its next buffer on; remove() returns once the callback no
    // longer can. add() is false when the device already mixes maxSources others.
    bool add(AudioSource& source);
    void remove(AudioSource& source);

    // A source has something to sound: the device opens or resumes, off the calling thread.
    void wake();

    // Closes the device and ends its thread, within a second even when the driver no longer takes
    // data; a later wake() starts both again.
    void close();
    // Closes every device of the program, within a second in all. Programs call it before they exit, so
    // SDL's thread never outlives what its callback reads, and every device thread has ended before main
    // returns. The one exception is SDL wedged in a driver that takes no data (a stopped server): the
    // device's thread is then left inside SDL and this returns false. Exiting is still safe: that thread
    // holds only the device's shared state (never freed under it), SDL can no longer call the callback,
    // and the process ends it without SDL being torn down, which is the only way out of the wedge.
    static bool closeAll();

    State state() const;
    // `told` is called on the device's thread, with no lock of the device held, each time the device
    // turns Failed or stops being Failed, so that whoever shows whether something plays can look again.
    // Set it before the first wake().
    void onFailedChange(std::function<void()> told);
    struct Core;

private:
    // Tests and benchmarks wait for the device's answers, count its opens, shorten its linger and see
    // its fallback (testing/audio/).
    friend class AudioDeviceProbe;

    void requestStop();
    bool finishStop(std::chrono::steady_clock::time_point deadline);

    const DeviceFormat format_;
    // Everything the device's thread and the callback touch: shared with the thread, so a thread left
    // inside a wedged driver never reaches freed memory.
    const std::shared_ptr<Core> core_;
    std::thread worker_;  // under the core's mutex, as is the next
    std::shared_ptr<std::atomic<bool>> workerDone_;
};

}  // namespace audio

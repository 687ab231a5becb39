#pragma once
// The state an audio device shares with its own thread and SDL's callback (AudioDevice::Core), and the
// thread's entry. Only the device itself (AudioDevice.cpp, AudioDeviceThread.cpp) and the testing
// library's probe of it read it.

#include "audio/AudioDevice.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace audio {

struct AudioDevice::Core {
    explicit Core(DeviceFormat format, std::chrono::milliseconds linger)
        : format(format), scratch(std::size_t(format.bufferFrames * format.channels)), linger(linger)
    {
    }

    // ---- Immutable ----
    const DeviceFormat format;

    // ---- Audio thread only ----
    std::vector<std::int16_t> scratch;  // one source's share before it is mixed in

    // ---- Atomics, which the callback reads without a lock ----
    // Written by add() and remove() under addMutex, which wanted() takes too; never the callback.
    std::array<std::atomic<AudioSource*>, maxSources> sources{};
    std::mutex addMutex;
    // The audio thread counts up on entering and on leaving the callback: odd while a pass runs.
    std::atomic<std::uint64_t> passes{0};
    // Each wake() counts one up; the callback tells the count it found every source silent at, and the
    // device rests only if no wake came since. The device's thread sets silentAt too, when it gives up
    // on a failed device that nothing wants any more.
    std::atomic<std::uint64_t> wakes{0};
    std::atomic<std::uint64_t> silentAt{0};

    // ---- Under mutex ----
    mutable std::mutex mutex;
    std::condition_variable changed;
    unsigned generation = 0;  // the thread that owns the device; an abandoned one sees a newer one
    bool stopping = false;
    bool ended = false;  // the owning thread has closed everything and returns
    State state = State::Closed;
    bool fallback = false;
    std::string driver;          // the SDL driver the device last opened on, "" when none opened
    std::uint64_t answered = 0;  // the wake count the device last acted on
    std::chrono::milliseconds linger;
    unsigned opens = 0;
    std::function<void()> failedChange;

    // ---- Device thread only ----
    // Nothing here: what the device's thread keeps (its hold on SDL, its retry times, its view of the
    // callback's passes) is its own (DeviceThread in AudioDeviceThread.cpp), because a thread left inside a
    // wedged driver and the one started after it share this struct.

    void mix(std::int16_t* out, int bytes);

    // Whether a source would sound. The device's thread, under addMutex so that no source it asks can
    // be removed (and freed) meanwhile.
    bool wanted()
    {
        const std::lock_guard lock(addMutex);
        return std::any_of(sources.begin(), sources.end(), [](const std::atomic<AudioSource*>& slot) {
            const AudioSource* source = slot.load();
            return source && source->wantsToSound();
        });
    }
};

// The device's thread: acts on what the sources want and on what SDL says of the device until close()
// asks it to stop or gives up on it (a generation newer than `generation`), then lets SDL go and sets
// `done`.
void runDeviceThread(AudioDevice::Core& core, unsigned generation, std::atomic<bool>& done);

}  // namespace audio

// The audio device's answers, opens, fallback and linger, reached through the state it shares with its
// thread.
#include "testing/audio/AudioDeviceProbe.h"

#include "audio/AudioDeviceCore.h"

namespace audio {

bool AudioDeviceProbe::settle(std::chrono::milliseconds timeout) const
{
    AudioDevice::Core& core = *device_.core_;
    std::unique_lock lock(core.mutex);
    // The condition is checked under the mutex before the first sleep, so a device that has
    // already caught up returns true at once, even with a zero timeout. `wakes` is read afresh at
    // each check: a wake() that comes during the wait raises the count `answered` has to reach.
    return core.changed.wait_for(lock, timeout, [&core] { return core.answered == core.wakes.load(); });
}

unsigned AudioDeviceProbe::opens() const
{
    const AudioDevice::Core& core = *device_.core_;
    const std::lock_guard lock(core.mutex);
    return core.opens;
}

bool AudioDeviceProbe::onFallback() const
{
    const AudioDevice::Core& core = *device_.core_;
    const std::lock_guard lock(core.mutex);
    return core.fallback;
}

std::string AudioDeviceProbe::driver() const
{
    const AudioDevice::Core& core = *device_.core_;
    const std::lock_guard lock(core.mutex);
    return core.driver;
}

void AudioDeviceProbe::setLinger(std::chrono::milliseconds linger)
{
    AudioDevice::Core& core = *device_.core_;
    const std::lock_guard lock(core.mutex);
    core.linger = linger;
    // Whoever sleeps on `changed` checks its condition again; a settle() in progress just goes
    // back to waiting if its counts still differ.
    core.changed.notify_all();
}

}  // namespace audio

#pragma once
// What tests and benchmarks reach of an audio device beyond what the programs use: whether it has
// answered every wake, how often it has opened, on which driver, whether it is on the dummy fallback, and its linger.

#include "audio/AudioDevice.h"

#include <chrono>
#include <string>

namespace audio {

class AudioDeviceProbe {
public:
    explicit AudioDeviceProbe(AudioDevice& device) : device_(device) { }

    // Waits until every wake() so far has been answered (the device runs, or no driver opens); false
    // on timeout.
    bool settle(std::chrono::milliseconds timeout) const;
    // How many times the device has been opened from Closed or Failed, the first included, retries
    // too; a resume from Paused is not counted.
    unsigned opens() const;
    // Whether the device plays on the silent dummy driver because the chosen one did not open.
    bool onFallback() const;
    // The SDL driver the device last opened on, "" when nothing opened.
    std::string driver() const;
    // The linger a paused device waits before it closes, from its next look on.
    void setLinger(std::chrono::milliseconds linger);

private:
    AudioDevice& device_;
};

}  // namespace audio

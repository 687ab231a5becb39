#pragma once
// What tests and benchmarks read of an audio device beyond what the programs use: whether it has
// answered every wake, and how often it has opened.

#include "audio/AudioDevice.h"

#include <chrono>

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

private:
    AudioDevice& device_;
};

}  // namespace audio

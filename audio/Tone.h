#pragma once
// Tones made in an audio device's format: the sounds a program has built in rather than read from a file.

#include "audio/AudioDevice.h"
#include "audio/Samples.h"

#include <initializer_list>
#include <utility>

namespace audio {

// A tone in `deviceFormat`: each pair is a frequency in hertz and a length in milliseconds, faded at
// both ends so that it does not click.
Samples makeTone(const DeviceFormat& deviceFormat, std::initializer_list<std::pair<double, int>> notes, double level);

}  // namespace audio

#pragma once
// A sound held whole in memory, in an audio device's format (DeviceFormat): 16-bit samples, interleaved.

#include <cstdint>
#include <vector>

namespace audio {

using Samples = std::vector<std::int16_t>;

}  // namespace audio

// Tones: sine notes, one after another, each with its own fade.
#include "audio/Tone.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace audio {

Samples makeTone(const DeviceFormat& deviceFormat, std::initializer_list<std::pair<double, int>> notes, double level)
{
    Samples samples;
    for (const auto& [hertz, ms] : notes) {
        const int frames = deviceFormat.rateHz * ms / 1000;
        // A tenth of the note at each end: 100 ms at 44100 Hz is 4410 frames, fading over 441.
        // Notes under 10 frames would give 0, which the envelope divides by.
        const int fade = std::max(1, frames / 10);
        for (int i = 0; i < frames; ++i) {
            const double envelope = std::min({1.0, double(i) / fade, double(frames - i) / fade});
            // A level above 1 would push peaks past 16 bits.
            const auto value = std::int16_t(
                std::lround(32767 * level * envelope * std::sin(2 * M_PI * hertz * i / deviceFormat.rateHz)));
            // Interleaved: each frame repeats its value once per channel.
            samples.insert(samples.end(), std::size_t(deviceFormat.channels), value);
        }
    }
    return samples;
}

}  // namespace audio

/*
 * Pulls converted audio from an SDL stream in passes, growing the caller's vector for each one,
 * until a pass finds nothing available or gets nothing.
 */
#include "audio/AudioStream.h"

#include <algorithm>

namespace audio {

std::int64_t drainAudioStream(SDL_AudioStream* stream, std::vector<std::int16_t>& samples, int channels)
{
    std::int64_t frames = 0;
    for (;;) {
        const int available = SDL_AudioStreamAvailable(stream);
        if (available <= 0)
            return frames;
        const std::size_t old = samples.size();
        samples.resize(old + std::size_t(available) / sizeof(std::int16_t));
        const int got = SDL_AudioStreamGet(stream, samples.data() + old, available);
        // Trims the buffer to what arrived; a failed get (-1) counts as 0 and keeps earlier
        // passes.
        samples.resize(old + std::size_t(std::max(got, 0)) / sizeof(std::int16_t));
        if (got <= 0)
            return frames;
        frames += got / (channels * int(sizeof(std::int16_t)));
    }
}

}  // namespace audio

#pragma once
// SDL's audio stream, the one converter of sample formats, channels and rates that cues and music both
// go through: owned, and emptied into a buffer of the device's 16-bit samples.

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace audio {

using AudioStream = std::unique_ptr<SDL_AudioStream, void (*)(SDL_AudioStream*)>;

// Appends to `samples` all that `stream` holds converted, in frames of `channels` samples; returns the
// frames appended.
std::int64_t drainAudioStream(SDL_AudioStream* stream, std::vector<std::int16_t>& samples, int channels);

}  // namespace audio

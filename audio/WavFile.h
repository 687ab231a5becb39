#pragma once
// Short sounds read whole from WAV files by the one reader of sound files (SoundFile.h), checked as any
// file from outside before anything is sized by them, and converted to an audio device's format with an
// SDL_AudioStream.

#include "audio/AudioDevice.h"
#include "audio/Samples.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace audio {

// The sound of a WAV file of at most `maxBytes` and `maxSeconds`, in `deviceFormat`; nothing, with the
// reason in `why`, for a file that is not a regular one of that size (a FIFO, a device, a folder),
// whose rate or channels no recording has (SoundLimits.h), whose sound data is cut short or missing, or
// that libsndfile cannot read. The file is opened once, never waiting on a FIFO, and read through that descriptor.
// Samples that are not numbers (NaN, infinities) become silence. Memory is the sound's own and a block's.
Samples loadWav(const std::string& path, const DeviceFormat& deviceFormat, std::size_t maxBytes, int maxSeconds,
                std::string& why);

}  // namespace audio

#pragma once
// libsndfile's view of an open file, for the one reader of sound files (SoundFile.h): the one
// descriptor read by offset, at a position of its own, with a size the file's header left open written
// in where asked.

#include "audio/OpenFile.h"

#include <sndfile.h>

#include <cstdint>
#include <memory>

namespace audio {

struct SoundFileSource {
    std::shared_ptr<const OpenFile> file;
    // Where a 32-bit little-endian size replaces the file's own bytes as they are read (a WAV data
    // chunk's size that its writer could not know), or -1.
    std::int64_t sizeOffset = -1;
    std::uint32_t size = 0;
    sf_count_t position = 0;
};

// libsndfile opened for reading on `source`, which must outlive it; null when it cannot read it (the
// reason is sf_strerror(nullptr)).
SNDFILE* openSoundSource(SoundFileSource& source, SF_INFO& info);

}  // namespace audio

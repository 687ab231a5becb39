#pragma once
// libsndfile's view of an open file, for the one reader of sound files (SoundFile.h): the one
// descriptor read by offset, at a position of its own, with a size the file's header left open written
// in where asked.

#include "audio/OpenFile.h"

#include <sndfile.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace audio {

struct SoundFileSource {
    // A run of what libsndfile reads: bytes of the file, or bytes of its own.
    struct Piece {
        std::int64_t offset = 0;  // in the file, where `literal` is empty
        std::int64_t bytes = 0;
        std::string literal;
    };

    std::shared_ptr<const OpenFile> file;
    // Where a 32-bit little-endian size replaces the file's own bytes as they are read (a WAV data
    // chunk's size that its writer could not know), or -1.
    std::int64_t sizeOffset = -1;
    std::uint32_t size = 0;
    // When there are any, what libsndfile reads is these one after another instead of the file (a
    // FLAC with the metadata blocks beyond what is kept of tags left out).
    std::vector<Piece> pieces;
    sf_count_t position = 0;
};

// libsndfile opened for reading on `source`, which must outlive it; null when it cannot read it (the
// reason is sf_strerror(nullptr)).
SNDFILE* openSoundSource(SoundFileSource& source, SF_INFO& info);

}  // namespace audio

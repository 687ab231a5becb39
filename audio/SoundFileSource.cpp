// The virtual I/O libsndfile reads a SoundFileSource through.
#include "audio/SoundFileSource.h"

#include <algorithm>
#include <cstring>

namespace audio {
namespace {

// With pieces, the length is their sum and not the file's size, so that a seek from the end agrees
// with what readPieces delivers.
sf_count_t sourceLength(void* self)
{
    const auto* source = static_cast<SoundFileSource*>(self);
    if (source->pieces.empty())
        return source->file->size();
    sf_count_t length = 0;
    for (const SoundFileSource::Piece& piece : source->pieces)
        length += piece.bytes;
    return length;
}

// A read of the pieces, from the one the position is in on.
std::int64_t readPieces(const SoundFileSource& source, unsigned char* buffer, std::int64_t bytes)
{
    std::int64_t start = 0;
    std::int64_t done = 0;
    for (const SoundFileSource::Piece& piece : source.pieces) {
        // Where the next byte wanted lies within this piece, `start` being where the piece begins
        // in the joined run. With pieces of 4, 4 and 34 bytes and a position of 6, the first gives
        // 6 and is passed over, the second gives 2 and yields its last 2 bytes.
        const std::int64_t at = source.position + done - start;
        start += piece.bytes;
        if (at >= piece.bytes)
            continue;
        const std::int64_t count = std::min(bytes - done, piece.bytes - at);
        if (!piece.literal.empty()) {
            std::memcpy(buffer + done, piece.literal.data() + at, std::size_t(count));
        } else {
            const std::int64_t got = source.file->readAt(buffer + done, count, piece.offset + at);
            if (got < 0)
                return done > 0 ? done : -1;
            done += got;
            // The file ended inside this piece; going on would put the next piece's bytes where
            // the absent ones belong.
            if (got < count)
                return done;
            continue;
        }
        done += count;
        if (done == bytes)
            break;
    }
    return done;
}

sf_count_t sourceSeek(sf_count_t offset, int whence, void* self)
{
    auto* source = static_cast<SoundFileSource*>(self);
    const sf_count_t base = whence == SEEK_CUR ? source->position : whence == SEEK_END ? sourceLength(self) : 0;
    // A target before the start is refused and leaves the position alone; one past the end is
    // accepted, and a read there returns 0.
    if (offset < -base)
        return -1;
    source->position = base + offset;
    return source->position;
}

sf_count_t sourceRead(void* buffer, sf_count_t bytes, void* self)
{
    auto* source = static_cast<SoundFileSource*>(self);
    const std::int64_t got = source->pieces.empty() ? source->file->readAt(buffer, bytes, source->position)
                                                    : readPieces(*source, static_cast<unsigned char*>(buffer), bytes);
    // An error reaches libsndfile as 0 bytes, like the end of the file, and the position stays
    // put.
    if (got <= 0)
        return 0;
    if (source->sizeOffset >= 0) {
        const std::uint32_t size = source->size;
        const unsigned char written[4] = {static_cast<unsigned char>(size), static_cast<unsigned char>(size >> 8),
                                          static_cast<unsigned char>(size >> 16),
                                          static_cast<unsigned char>(size >> 24)};
        // Each byte is placed on its own, as a read may cover only part of the field: with
        // sizeOffset 40, a read from position 42 gets the upper two bytes, at 0 and 1. This must
        // come before the position moves on.
        for (int i = 0; i < 4; ++i) {
            const std::int64_t at = source->sizeOffset + i - source->position;
            if (at >= 0 && at < got)
                static_cast<unsigned char*>(buffer)[at] = written[i];
        }
    }
    source->position += got;
    return got;
}

sf_count_t sourceWrite(const void*, sf_count_t, void*)
{
    return 0;
}

sf_count_t sourceTell(void* self)
{
    return static_cast<SoundFileSource*>(self)->position;
}

}  // namespace

SNDFILE* openSoundSource(SoundFileSource& source, SF_INFO& info)
{
    // One table serves every open, as it holds only functions, in the order of the struct's
    // fields; the source travels as the user pointer.
    static SF_VIRTUAL_IO io{sourceLength, sourceSeek, sourceRead, sourceWrite, sourceTell};
    return sf_open_virtual(&io, SFM_READ, &info, &source);
}

}  // namespace audio

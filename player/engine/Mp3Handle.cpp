// libmpg123's handles for the MP3 decoder and the length count, and the reader that shares a file.
#include "player/engine/Mp3Handle.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace tunebox::mp3 {
namespace {

bool libraryReady()
{
    static const bool ready = mpg123_init() == MPG123_OK;
    return ready;
}

// How much of the stream one read of the file brings into a reader's window, and how far before the
// byte asked for the window starts: a peek at the next header steps back by a frame at most, which
// stays inside (frames are smaller than 4 KB).
constexpr std::int64_t aheadWindowBytes = 64 * 1024;
constexpr std::int64_t aheadBehindBytes = 4 * 1024;

// Stream bytes from `at` on, read from the file across the cut (at most two reads); -1 on an error
// before any byte came.
std::int64_t readStream(const SharedReader& reader, unsigned char* out, std::int64_t bytes, std::int64_t at)
{
    const StreamSpan& span = reader.span;
    std::int64_t done = 0;
    while (done < bytes && at + done < span.size()) {
        const std::int64_t from = at + done;
        const std::int64_t fileAt = from < span.cutFrom ? from : from + (span.cutTo - span.cutFrom);
        const std::int64_t until = from < span.cutFrom ? span.cutFrom : span.size();
        const std::int64_t got = reader.file->readAt(out + done, std::min(bytes - done, until - from), fileAt);
        if (got < 0)
            return done > 0 ? done : -1;
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

mpg123_ssize_t readShared(void* self, void* buffer, size_t bytes)
{
    auto* reader = static_cast<SharedReader*>(self);
    if (reader->abort && reader->abort->load(std::memory_order_relaxed))
        return -1;
    auto* out = static_cast<unsigned char*>(buffer);
    const std::int64_t wanted =
        std::clamp<std::int64_t>(reader->span.size() - reader->position, 0, std::int64_t(bytes));
    std::int64_t done = 0;
    while (done < wanted) {
        const std::int64_t at = reader->position;
        if (at >= reader->aheadFrom && at < reader->aheadFrom + reader->aheadBytes) {
            const std::int64_t count = std::min(wanted - done, reader->aheadFrom + reader->aheadBytes - at);
            std::memcpy(out + done, reader->ahead.data() + (at - reader->aheadFrom), std::size_t(count));
            done += count;
            reader->position += count;
            continue;
        }
        // A read as large as the window (a tag kept whole) goes to the caller's buffer directly.
        if (wanted - done >= aheadWindowBytes) {
            const std::int64_t got = readStream(*reader, out + done, wanted - done, at);
            if (got < 0)
                return done > 0 ? mpg123_ssize_t(done) : -1;
            done += got;
            reader->position += got;
            break;
        }
        const std::int64_t from = std::max<std::int64_t>(0, at - aheadBehindBytes);
        reader->ahead.resize(std::size_t(aheadWindowBytes));
        const std::int64_t got = readStream(*reader, reader->ahead.data(), aheadWindowBytes, from);
        reader->aheadFrom = from;
        reader->aheadBytes = std::max<std::int64_t>(got, 0);
        if (got < 0)
            return done > 0 ? mpg123_ssize_t(done) : -1;
        // The file ends before the span does (it was cut since it was opened).
        if (at >= from + got)
            break;
    }
    return mpg123_ssize_t(done);
}

off_t seekShared(void* self, off_t offset, int whence)
{
    auto* reader = static_cast<SharedReader*>(self);
    const std::int64_t base = whence == SEEK_CUR ? reader->position : whence == SEEK_END ? reader->span.size() : 0;
    if (offset < -base) {
        errno = EINVAL;
        return -1;
    }
    reader->position = base + offset;
    return off_t(reader->position);
}

std::int64_t syncSafe(const unsigned char* p)
{
    return std::int64_t(p[0] & 0x7F) << 21 | std::int64_t(p[1] & 0x7F) << 14 | std::int64_t(p[2] & 0x7F) << 7
        | std::int64_t(p[3] & 0x7F);
}

}  // namespace

StreamSpan findStreamStart(const OpenFile& file)
{
    StreamSpan span{0, 0, file.size()};
    // The tags at the start, one after another: kept while they fit, all after the first that does not
    // left out, so that none of them is read.
    std::int64_t offset = 0;
    bool cutting = false;
    for (unsigned char header[10]; file.readAt(header, sizeof header, offset) == sizeof header
         && std::memcmp(header, "ID3", 3) == 0 && header[3] != 0xFF && header[4] != 0xFF;) {
        const std::int64_t size = 10 + syncSafe(header + 6) + ((header[5] & 0x10) ? 10 : 0);
        if (!cutting && offset + size > audio::maxTagBytes) {
            cutting = true;
            span.cutFrom = offset;
        }
        offset += size;
    }
    span.cutFrom = cutting ? span.cutFrom : offset;
    span.cutTo = std::min(offset, span.end);
    return span;
}

StreamSpan withoutTrailingZeros(const OpenFile& file, StreamSpan span)
{
    // Zeros at the end, beyond the largest frame's worth (a frame may end in zeros of its own).
    constexpr std::int64_t largestFrameBytes = 4096;
    std::int64_t zerosFrom = span.end;
    std::vector<unsigned char> block(64 * 1024);
    while (zerosFrom > span.cutTo) {
        const std::int64_t from = std::max(span.cutTo, zerosFrom - std::int64_t(block.size()));
        const std::int64_t got = file.readAt(block.data(), zerosFrom - from, from);
        if (got != zerosFrom - from)
            break;
        const auto last = std::find_if(block.rbegin() + std::ptrdiff_t(block.size() - std::size_t(got)), block.rend(),
                                       [](unsigned char byte) { return byte != 0; });
        if (last != block.rend()) {
            zerosFrom = from + std::int64_t(block.rend() - last);
            break;
        }
        zerosFrom = from;
    }
    if (span.end - zerosFrom > largestFrameBytes)
        span.end = zerosFrom + largestFrameBytes;
    return span;
}

HandlePtr newHandle(long flags, std::string& error)
{
    if (!libraryReady()) {
        error = "the MP3 decoder could not start";
        return nullptr;
    }
    int code = MPG123_OK;
    HandlePtr handle(mpg123_new(nullptr, &code));
    if (!handle) {
        error = mpg123_plain_strerror(code);
        return nullptr;
    }
    // Gapless decoding drops the encoder's delay and padding, so the length is the recorded one.
    if (mpg123_param(handle.get(), MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS | flags, 0.0) != MPG123_OK
        || mpg123_format_none(handle.get()) != MPG123_OK) {
        error = mpg123_strerror(handle.get());
        return nullptr;
    }
    const long* rates = nullptr;
    std::size_t count = 0;
    mpg123_rates(&rates, &count);
    for (std::size_t i = 0; i < count; ++i)
        mpg123_format(handle.get(), rates[i], MPG123_STEREO, MPG123_ENC_SIGNED_16);
    return handle;
}

HandlePtr openShared(SharedReader& reader, long flags)
{
    std::string unused;
    HandlePtr handle = newHandle(flags, unused);
    if (!handle || mpg123_replace_reader_handle(handle.get(), readShared, seekShared, nullptr) != MPG123_OK
        || mpg123_open_handle(handle.get(), &reader) != MPG123_OK)
        return nullptr;
    return handle;
}

int rateOf(mpg123_handle* handle)
{
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    return mpg123_getformat(handle, &rate, &channels, &encoding) == MPG123_OK ? int(rate) : 0;
}

}  // namespace tunebox::mp3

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

mpg123_ssize_t readShared(void* self, void* buffer, size_t bytes)
{
    auto* reader = static_cast<SharedReader*>(self);
    if (reader->abort && reader->abort->load(std::memory_order_relaxed))
        return -1;
    const StreamSpan& span = reader->span;
    auto* out = static_cast<unsigned char*>(buffer);
    std::int64_t done = 0;
    // At most two reads: up to the cut, and after it.
    while (done < std::int64_t(bytes) && reader->position < span.size()) {
        const std::int64_t at = reader->position;
        const std::int64_t fileAt = at < span.cutFrom ? at : at + (span.cutTo - span.cutFrom);
        const std::int64_t until = at < span.cutFrom ? span.cutFrom : span.size();
        const std::int64_t got =
            reader->file->readAt(out + done, std::min(std::int64_t(bytes) - done, until - at), fileAt);
        if (got < 0)
            return done > 0 ? mpg123_ssize_t(done) : -1;
        if (got == 0)
            break;
        done += got;
        reader->position += got;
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

StreamSpan findStreamSpan(const OpenFile& file)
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

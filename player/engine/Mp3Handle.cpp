// libmpg123's handles for the MP3 decoder and the length count, and the reader that shares a file.
#include "player/engine/Mp3Handle.h"

#include <cerrno>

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
    const std::int64_t got = reader->file->readAt(buffer, std::int64_t(bytes), reader->position);
    if (got > 0)
        reader->position += got;
    return mpg123_ssize_t(got);
}

off_t seekShared(void* self, off_t offset, int whence)
{
    auto* reader = static_cast<SharedReader*>(self);
    const std::int64_t base = whence == SEEK_CUR ? reader->position : whence == SEEK_END ? reader->file->size() : 0;
    if (offset < -base) {
        errno = EINVAL;
        return -1;
    }
    reader->position = base + offset;
    return off_t(reader->position);
}

}  // namespace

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

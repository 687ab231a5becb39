#pragma once
// libmpg123's handles as the MP3 decoder and the MP3 length count open them (always 16-bit stereo, at
// any rate libmpg123 decodes, so that only the rate can change between streams), and a reader through
// which several handles share one open file, each at an offset of its own.

#include "player/engine/AudioDecoder.h"

#include <mpg123.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tunebox::mp3 {

constexpr int decodedChannels = 2;

struct HandleDeleter {
    void operator()(mpg123_handle* handle) const
    {
        mpg123_close(handle);
        mpg123_delete(handle);
    }
};
using HandlePtr = std::unique_ptr<mpg123_handle, HandleDeleter>;

// A handle not yet given a stream, with libmpg123's `flags` added to quiet, gapless decoding; null, with
// the reason in `error`, when libmpg123 cannot make one.
HandlePtr newHandle(long flags, std::string& error);

// The part of a file that is the stream, as every handle reads it: the bytes from `cutFrom` to `cutTo`
// (leading ID3v2 tags beyond what the player keeps of tags) are left out, and it ends at `end`, before
// any run of zeros that a download given its size in advance leaves after the last frame.
struct StreamSpan {
    std::int64_t cutFrom = 0;
    std::int64_t cutTo = 0;
    std::int64_t end = 0;
    std::int64_t size() const { return end - (cutTo - cutFrom); }
};

// Where the stream of `file` starts: its leading ID3v2 tags are walked (however many follow each other,
// reading only their headers) and kept up to audio::maxTagBytes in all. The span ends at the file's end.
StreamSpan findStreamStart(const OpenFile& file);

// `span` ending before the zeros at the end of `file`, beyond a frame's worth. This reads back from the
// end as far as the zeros go, so it is for a file already seen to hold MPEG frames.
StreamSpan withoutTrailingZeros(const OpenFile& file, StreamSpan span);

// A reader through which handles share the file: each reads the shared descriptor at its own offset
// within `span`, and gives up as soon as it is told to, so that loading another file never waits for a
// count. libmpg123 looks for a frame one byte at a time and peeks at the next header and back; a window
// of the stream read ahead answers those from memory, so the file system is asked once per window.
struct SharedReader {
    std::shared_ptr<const OpenFile> file;
    StreamSpan span;
    const std::atomic<bool>* abort = nullptr;
    std::int64_t position = 0;  // in the stream, not the file
    // The window: stream bytes from `aheadFrom`, allocated at the first read.
    std::vector<unsigned char> ahead = {};
    std::int64_t aheadFrom = 0;
    std::int64_t aheadBytes = 0;
};

// A handle that reads its stream through `reader`, which must outlive it; null when it cannot open.
HandlePtr openShared(SharedReader& reader, long flags);

// The sample rate of the stream's current format, or 0.
int rateOf(mpg123_handle* handle);

}  // namespace tunebox::mp3

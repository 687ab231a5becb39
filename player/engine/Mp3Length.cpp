// The length count of an MP3: the stream read frame by frame from its headers, each frame that a cut
// can be in decoded to see the cut. It runs on its own handles, off the window thread, while the
// decoder plays on its own.
#include "player/engine/Mp3Length.h"

#include "player/engine/Mp3Handle.h"

#include <mpg123.h>

#include <algorithm>
#include <cstdint>

namespace tunebox {

using namespace mp3;

namespace {

// Walks a stream frame by frame without decoding, calling `frame` with each frame's number and result
// after opening has read the first. False when told to stop or the stream cannot be read.
template <typename Frame>
bool walkFrames(mpg123_handle* handle, int maxErrorsInARow, const std::atomic<bool>& abort, Frame frame)
{
    for (int errors = 0;;) {
        if (abort.load(std::memory_order_relaxed))
            return false;
        const int result = mpg123_framebyframe_next(handle);
        if (result == MPG123_DONE)
            return true;
        if (result != MPG123_OK && result != MPG123_NEW_FORMAT) {
            if (++errors > maxErrorsInARow)
                return false;
            continue;
        }
        errors = 0;
        frame(std::int64_t(mpg123_tellframe(handle)), result);
    }
}

}  // namespace

// What a stream plays, counted from its frame headers: every frame's samples, each stream at its own
// rate, less what libmpg123 cuts of the encoder's delay and padding, by its own judgement. In a stream
// of one rate, its position at the end (reckoned as if every frame were as long as the last) falls
// short of that reckoning by the cut. Where the rate changes, that reckoning holds only within the
// first run of one rate; a second pass takes the position at that run's last frame and decodes it,
// and decodes the frames at either end of every later run, where a cut can be, to see it.
std::vector<StreamSegment> countMp3Length(const std::shared_ptr<const OpenFile>& file, const StreamSpan& span,
                                          long flags, int maxErrorsInARow, const std::atomic<bool>& abort)
{
    struct Run {
        StreamSegment segment;
        std::int64_t first = 0;  // frame numbers
        std::int64_t last = 0;
    };
    SharedReader reader{file, span, &abort};
    HandlePtr handle = openShared(reader, flags);
    if (!handle)
        return {};
    // Opening has read the first frame (and, for some streams, the one after it) already.
    const int firstRate = rateOf(handle.get());
    const std::int64_t opened = mpg123_tellframe(handle.get());
    std::vector<Run> runs{{{firstRate, (opened + 1) * mpg123_spf(handle.get())}, 0, opened}};
    bool walked = walkFrames(handle.get(), maxErrorsInARow, abort, [&](std::int64_t number, int result) {
        if (result == MPG123_NEW_FORMAT) {
            const int rate = rateOf(handle.get());
            if (rate != runs.back().segment.rate)
                runs.push_back({{rate, 0}, number, number});
        }
        runs.back().segment.frames += mpg123_spf(handle.get());
        runs.back().last = number;
    });
    if (!walked)
        return {};
    if (runs.size() == 1) {
        const std::int64_t cut =
            std::int64_t(mpg123_tellframe(handle.get())) * mpg123_spf(handle.get()) - mpg123_tell(handle.get());
        runs[0].segment.frames -= std::clamp<std::int64_t>(cut, 0, runs[0].segment.frames);
        return {runs[0].segment};
    }

    // In the runs after the first, a cut (of padding, where junk made a frame of another rate) is at
    // most a few frames from either end.
    constexpr std::int64_t edgeFrames = 12;
    SharedReader again{file, span, &abort};
    handle = openShared(again, flags);
    if (!handle)
        return {};
    std::size_t current = 0;
    bool decoded = true;
    walked = walkFrames(handle.get(), maxErrorsInARow, abort, [&](std::int64_t number, int) {
        while (current + 1 < runs.size() && number > runs[current].last)
            ++current;
        Run& run = runs[current];
        // The first run is counted as in a stream of one rate, up to its last frame, which is decoded.
        const bool lastOfFirst = current == 0 && number == run.last;
        if (current == 0 ? !lastOfFirst : number - run.first >= edgeFrames && run.last - number >= edgeFrames)
            return;
        const std::int64_t before = mpg123_tell(handle.get());
        off_t frame = 0;
        unsigned char* audio = nullptr;
        std::size_t bytes = 0;
        if (mpg123_framebyframe_decode(handle.get(), &frame, &audio, &bytes) != MPG123_OK) {
            decoded = false;
            return;
        }
        const auto samples = std::int64_t(bytes / (decodedChannels * sizeof(std::int16_t)));
        if (lastOfFirst)
            run.segment.frames = before + samples;
        else
            run.segment.frames += samples - mpg123_spf(handle.get());
    });
    if (!walked || !decoded)
        return {};
    std::vector<StreamSegment> segments;
    for (const Run& run : runs)
        segments.push_back(run.segment);
    return segments;
}

}  // namespace tunebox

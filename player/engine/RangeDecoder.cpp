// The part of a file a cue sheet names. Frames are counted from the part's start; the frame positions
// of the cue are turned into the file's own frames at the file's first rate.
#include "player/engine/RangeDecoder.h"

#include <algorithm>
#include <numeric>

namespace tunebox {
namespace {

class RangeDecoder final : public AudioDecoder {
public:
    RangeDecoder(std::unique_ptr<AudioDecoder> inner, std::int64_t start, std::int64_t end)
        : inner_(std::move(inner)), start_(start), end_(end)
    {
    }

    AudioFormat format() const override { return inner_->format(); }
    std::int64_t lengthFrames() const override
    {
        return std::max<std::int64_t>(0, (end_ < 0 ? inner_->lengthFrames() : end_) - start_);
    }
    bool lengthIsExact() const override { return inner_->lengthIsExact(); }

    LengthCount countLength() const override
    {
        LengthCount whole = inner_->countLength();
        if (!whole)
            return nullptr;
        return [whole = std::move(whole), start = start_, end = end_](const std::atomic<bool>& abort) {
            std::vector<StreamSegment> segments = whole(abort);
            if (segments.empty())
                return segments;
            const std::int64_t total =
                std::accumulate(segments.begin(), segments.end(), std::int64_t(0),
                                [](std::int64_t sum, const StreamSegment& s) { return sum + s.frames; });
            const std::int64_t last = end < 0 ? total : std::min(end, total);
            return std::vector<StreamSegment>{{segments.front().rate, std::max<std::int64_t>(0, last - start)}};
        };
    }

    bool seek(std::int64_t frame) override
    {
        frame = std::max<std::int64_t>(frame, 0);
        if (end_ >= 0)
            frame = std::min(frame, end_ - start_);
        if (!inner_->seek(start_ + frame))
            return false;
        position_ = frame;
        return true;
    }

    int read(std::int16_t* out, int frames) override
    {
        // To the file's end, the file says where that is: its length may be an estimate.
        const std::int64_t left = end_ < 0 ? frames : end_ - start_ - position_;
        if (left <= 0)
            return 0;
        const int got = inner_->read(out, int(std::min<std::int64_t>(frames, left)));
        if (got > 0)
            position_ += got;
        return got;
    }

private:
    std::unique_ptr<AudioDecoder> inner_;
    const std::int64_t start_, end_;  // in the file's frames; an end below 0 is the file's
    std::int64_t position_ = 0;       // from start_
};

std::int64_t fileFrame(std::int64_t cueFrame, int rate)
{
    // A cue frame is at most 99:59:74, so this cannot overflow at any rate the player takes.
    return cueFrame * rate / FileSpan::cueFramesPerSecond;
}

}  // namespace

std::unique_ptr<AudioDecoder> openRangeDecoder(std::unique_ptr<AudioDecoder> inner, const FileSpan& span,
                                               std::string& error)
{
    const int rate = inner->format().rate;
    const std::int64_t length = inner->lengthFrames();
    const std::int64_t start = fileFrame(std::max<std::int64_t>(0, span.startCue), rate);
    const std::int64_t end = span.endCue < 0 ? -1 : std::min(length, fileFrame(span.endCue, rate));
    if (start > 0 && start >= length) {
        error = "the cue sheet's track starts past the end of its file";
        return nullptr;
    }
    if (end >= 0 && end <= start) {
        error = "the cue sheet's track ends before it starts";
        return nullptr;
    }
    if (start > 0 && !inner->seek(start)) {
        error = "its file cannot be sought to the track's start";
        return nullptr;
    }
    Tags tags = inner->tags();
    if (!span.title.empty())
        tags.title = span.title;
    if (!span.performer.empty())
        tags.artist = span.performer;
    auto part = std::make_unique<RangeDecoder>(std::move(inner), start, end);
    part->setTags(std::move(tags));
    return part;
}

}  // namespace tunebox

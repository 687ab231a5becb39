#pragma once
// A part of a file played as a file of its own: a cue sheet's track. It wraps the file's decoder, seeks
// it to the part's first frame and ends at its last, so the engine sees a shorter file.

#include "player/engine/AudioDecoder.h"

#include <cstdint>
#include <memory>
#include <string>

namespace tunebox {

// Where a part lies in its file, in a cue sheet's frames (75 a second) from the file's start; an end
// below 0 runs to the file's end. The names replace the file's own title and artist where given.
struct FileSpan {
    static constexpr std::int64_t cueFramesPerSecond = 75;
    std::int64_t startCue = 0;
    std::int64_t endCue = -1;
    std::string title, performer;
};

// The part `span` of the file `inner` decodes. Null, with the reason in `error`, when the part starts
// at or past the file's end or ends before it starts; an end past the file's is the file's.
std::unique_ptr<AudioDecoder> openRangeDecoder(std::unique_ptr<AudioDecoder> inner, const FileSpan& span,
                                               std::string& error);

}  // namespace tunebox

#pragma once
// The exact length of an MP3, counted off the window thread by reading the whole stream: what the
// decoder's length count runs.

#include "player/engine/AudioDecoder.h"
#include "player/engine/Mp3Handle.h"

#include <atomic>
#include <memory>
#include <vector>

namespace tunebox {

// What the stream of `file` (the part `span` says) plays, a segment for each run of one rate, with the encoder's delay
// and padding cut as libmpg123 cuts them when it decodes with `flags` (libmpg123's, as the decoder opened it). Like the
// decoder, it resyncs past up to `maxErrorsInARow` bad frames in a row, so that the count and the playing agree.
// Nothing when `abort` is raised or the stream cannot be read.
std::vector<StreamSegment> countMp3Length(const std::shared_ptr<const OpenFile>& file, const mp3::StreamSpan& span,
                                          long flags, int maxErrorsInARow, const std::atomic<bool>& abort);

}  // namespace tunebox

#pragma once
// What a sound file from outside may be before anything is sized by it: the bounds the game's cues and
// the player's decoders check every file against, each named once.

#include <cstddef>
#include <cstdint>
#include <limits>

namespace audio {

// What a real recording can have; a file outside is refused before any buffer is sized by it.
constexpr int minFileRateHz = 1000;
constexpr int maxFileRateHz = 768000;
constexpr int maxFileChannels = 8;

// A cue is 12 to 100 KB, a few seconds; a file many times that is not one, and is refused before it is
// read or converted.
constexpr std::size_t maxCueBytes = 4 << 20;
constexpr int maxCueSeconds = 60;

// A leading ID3v2 tag of an MP3 larger than this (pictures, mostly) is skipped, not read into memory.
constexpr std::int64_t maxTagBytes = std::int64_t(4) << 20;

// `frames` at `from` Hz as frames at `to` Hz, to the nearest: a length or a position from a file may be
// anything up to the largest count, and saturates there instead of overflowing. Nothing is counted at
// a rate of 0 or less, nor of a negative count.
constexpr std::int64_t rescaleFrames(std::int64_t frames, std::int64_t from, std::int64_t to)
{
    if (from <= 0 || to <= 0 || frames <= 0)
        return 0;
    if (from == to)
        return frames;
    constexpr std::int64_t most = std::numeric_limits<std::int64_t>::max();
    // Whole seconds and the rest apart, so that no product is larger than the two rates' product.
    const std::int64_t whole = frames / from;
    const std::int64_t rest = frames % from;
    if (from > most / to || whole > (most - to) / to)
        return most;
    return whole * to + (rest * to + from / 2) / from;
}

// Two counts of frames together, saturating at the largest.
constexpr std::int64_t addFrames(std::int64_t a, std::int64_t b)
{
    constexpr std::int64_t most = std::numeric_limits<std::int64_t>::max();
    return b > 0 && a > most - b ? most : a + b;
}

}  // namespace audio

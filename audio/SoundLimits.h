#pragma once
// What a sound file from outside may be before anything is sized by it: the bounds the game's cues and
// the player's decoders check every file against, each named once.

#include <cstddef>
#include <cstdint>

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

}  // namespace audio

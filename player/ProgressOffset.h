#pragma once
// Where the player's progress thumb goes on its bar: the arithmetic of the progress tick, apart from
// its drawing, and its inverse, the position a place on the bar stands for.

#include <cstdint>
#include <optional>

namespace tunebox {

// The left edge in pixels of the thumb on a bar of `length` pixels of travel: the floor of
// length × (position ÷ duration), or 0 when that cannot be computed or does not fit 16 bits.
std::int16_t ProgressOffset(std::int16_t position, double duration, std::int16_t length);

// The thumb's travel in pixels: the bar's width in twips ÷ 100 × 5.3, rounded to the nearest (ties to
// even). The width in twips is taken as a measure in pixels, so 2895 gives 153 of the bar's 193.
std::int16_t thumbTravel(double barWidthTwips);

// The position as the progress tick takes it: whole seconds, rounded to the nearest (ties to even);
// none when that does not fit 16 bits, and the tick then draws nothing.
std::optional<std::int16_t> tickSeconds(double position);

// Where the progress tick draws the thumb for `position`; none where it draws nothing.
std::optional<std::int16_t> thumbOffset(double position, double duration, std::int16_t length);

// The inverse of thumbOffset: a position within 0 to `duration` for which the tick draws the thumb's
// left edge at `offset` (held within 0 to `length`). As the tick draws whole seconds, a file shorter
// than the travel in seconds cannot reach every pixel: the position is then the one drawn nearest to
// `offset`, the earlier of two as near. None without a length to share out.
std::optional<double> positionAtOffset(int offset, double duration, std::int16_t length);

}  // namespace tunebox

#pragma once
// Where the player's progress thumb goes on its bar: the arithmetic of the progress tick, apart from
// its drawing.

#include <cstdint>

namespace tunebox {

// The left edge in pixels of the thumb on a bar of `length` pixels of travel: the floor of
// length × (position ÷ duration), or 0 when that cannot be computed or does not fit 16 bits.
std::int16_t ProgressOffset(std::int16_t position, double duration, std::int16_t length);

}  // namespace tunebox

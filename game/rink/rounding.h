// The table keeps every quantity in 32-bit floats but computes in double; this is the one store.
#pragma once

namespace rink {

// Rounds a double result to the float it is stored as (round to nearest, as every store does).
inline float f32(double value)
{
    return static_cast<float>(value);
}

}  // namespace rink

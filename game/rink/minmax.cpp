// The game window's two clamp helpers: max keeps the player's paddle below the centre line, min caps
// the computer paddle's sideways step at its skill.
#include "game/rink/Table.h"

namespace rink {

float max(float A, float B)
{
    return A > B ? A : B;
}

// A negative A gives B: the computer paddle relies on this to chase a puck that is on its right but
// moving left at the full skill.
float min(float A, float B)
{
    return (A > B || A < 0) ? B : A;
}

}  // namespace rink

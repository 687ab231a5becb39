// Contact between the puck and one paddle: push-out, latch and reflection. Internal to the table.
#pragma once

#include <cstdint>

#include "game/rink/Table.h"

namespace rink {

enum class PaddleSide : std::uint8_t { Player, Computer };

// Where a paddle is at this tick and where it was at the previous one.
struct PaddleMotion {
    float x;
    float y;
    float prevX;
    float prevY;
};

// Resolves a contact of the puck with a paddle whose latch is armed; returns whether it touched.
bool resolveContact(Variables&, const PaddleMotion&, std::int16_t& latch, PaddleSide, float centreY);

}  // namespace rink

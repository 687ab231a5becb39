// The computer's paddle: one sideways step toward the puck, capped by the skill, and one vertical
// step chosen by where the puck is and how it moves. It has no memory beyond the table's variables.
#include <cmath>

#include "game/rink/Table.h"
#include "game/rink/constants.h"
#include "game/rink/rounding.h"

namespace rink {

using namespace constants;

namespace {

// A move reads the shape's current Top, not paddle2Y, which only follows vertical moves.
void moveVertically(Table& t, double step)
{
    t.paddle2.top = f32(t.paddle2.top + step);
    t.vars.paddle2Y = t.paddle2.top;
}

}  // namespace

void computerStep(Table& t, int skill, float centreY)
{
    Variables& v = t.vars;
    const float cap = static_cast<float>(skill);

    if (v.puckX > v.paddle2X) {
        t.paddle2.left = f32(double(t.paddle2.left) + min(v.puckVX, cap));
    } else {
        t.paddle2.left = f32(double(t.paddle2.left) - min(std::fabs(v.puckVX), cap));
    }
    v.paddle2X = t.paddle2.left;

    const bool stayAbove = v.puckY < centreY && v.puckVY < stayAboveMaxFall;
    const bool followDown = !stayAbove && v.puckY < followDownZone && v.puckY > v.paddle2Y;
    if (stayAbove) {
        // Jump up while below the puck or less than a contact distance above it, else drop toward it.
        const float gap = f32(double(v.paddle2Y) - v.puckY);
        moveVertically(t, gap > stayAboveMargin ? -stayAboveJump : dropStep);
    } else if (followDown) {
        moveVertically(t, dropStep);
    } else if (t.paddle2.top > 0) {
        // Backing up only ever goes toward the goal line; a paddle above the table's edge stays there.
        moveVertically(t, -backUpStep);
    }
}

}  // namespace rink

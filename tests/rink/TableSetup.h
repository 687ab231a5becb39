// Tables in a known state for the rink tests: a puck placed by hand, paddles that stay out of its way
// unless a test puts them somewhere, and the sounds of a tick as a list.
#pragma once

#include <ostream>
#include <vector>

#include "game/rink/Table.h"

namespace rink {

// Lets failing expectations print a sound as its cue.
inline void PrintTo(Sound sound, std::ostream* os)
{
    *os << cuePath(sound);
}

}  // namespace rink

namespace rinktest {

// The player's paddle at rest: the shape and the tick's remembered position agree.
inline void placePaddle1(rink::Table& t, float left, float top)
{
    t.paddle1 = {left, top};
    t.vars.paddle1X = left;
    t.vars.paddle1Y = top;
}

inline void placePaddle2(rink::Table& t, float left, float top)
{
    t.paddle2 = {left, top};
    t.vars.paddle2X = left;
    t.vars.paddle2Y = top;
}

// The player's paddle in the bottom-left corner and the computer's far above the table: neither
// reaches the puck within the few ticks a test runs.
inline rink::Table quietTable(float x, float y, float vx, float vy)
{
    rink::Table t;
    t.vars.puckX = x;
    t.vars.puckY = y;
    t.vars.puckVX = vx;
    t.vars.puckVY = vy;
    t.puck = {x, y};
    placePaddle1(t, 0, 5400);
    placePaddle2(t, 3100, -3000);
    return t;
}

inline std::vector<rink::Sound> soundsOf(const rink::TickOutcome& out)
{
    return {out.sounds.begin(), out.sounds.begin() + out.soundCount};
}

}  // namespace rinktest

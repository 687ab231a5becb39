// The Qt-free state of the match table and one tick of its physics. The game window owns a Table,
// mirrors its shapes on screen and plays the sounds a tick reports; nothing here knows about windows.
#pragma once

#include <array>
#include <cstdint>

namespace rink {

// The fifteen variables of the game window, all zero at creation. Positions are a shape's top-left
// corner in twips, velocities twips per tick; the three integers are -1 (set) or 0.
struct Variables {
    float puckX = 0, puckY = 0, puckVX = 0, puckVY = 0;
    float paddle1PrevX = 0, paddle1X = 0, paddle1PrevY = 0, paddle1Y = 0;
    float paddle2PrevX = 0, paddle2X = 0, paddle2PrevY = 0, paddle2Y = 0;
    std::int16_t paddle1Hit = 0, paddle2Hit = 0, goalPending = 0;
};

// A shape's Left and Top on the table, in twips, as the control stores them.
struct Shape {
    float left;
    float top;
};

struct Table {
    Variables vars;
    Shape puck{120, 2760};
    Shape paddle1{1680, 5160};
    Shape paddle2{1560, 240};
};

// What a tick reads from the window's controls: skill bar, centre line, match length and scores.
struct TickInput {
    int skill = 50;
    float centreY = 2880;
    int matchLength = 3;
    int playerScore = 0;
    int computerScore = 0;
};

enum class Sound : std::uint8_t { Beep, Woowee, Amidead, Dodge };
// The path the window hands to its cue routine; the wall beep is "<beep>".
const char* cuePath(Sound);

enum class Goal : std::uint8_t { None, Player, Computer };
enum class MatchEnd : std::uint8_t { None, PlayerWon, ComputerWon };

// What happened in one tick, for the window to apply: sounds in the order they happened, the scorer
// of a goal, the end of the match, and which shapes the tick moved.
struct TickOutcome {
    std::array<Sound, 8> sounds{};
    int soundCount = 0;
    Goal goal = Goal::None;
    MatchEnd matchEnd = MatchEnd::None;
    bool puckMoved = false;
    bool paddle2Moved = false;
};

// One tick of the game's timer: scores a pending goal, or moves the puck and both paddles' contacts.
TickOutcome tick(Table&, const TickInput&);

// Reflects (vx, vy) across the tangent of a contact whose offset from paddle to puck is (dx, -dy).
void nvitesse(float& vx, float& vy, float& dx, float& dy);

// A if A > B, else B.
float max(float A, float B);
// B if A > B or A < 0, else A: the ordinary minimum for non-negative A, and B for negative A.
float min(float A, float B);

// The computer paddle's one horizontal and one vertical step of a tick.
void computerStep(Table&, int skill, float centreY);

// Where the player's paddle goes for the pointer at (x, y) on the table: its corner 120 twips up and
// left of the pointer; without "Paddle Free" its top stops at the centre line.
Shape playerPaddleAt(float pointerX, float pointerY, float centreY, bool paddleFree);

// Start puts the puck at the left wall on the centre line moving down; Stop halts it where it is.
void serve(Table&);
void stop(Table&);

}  // namespace rink

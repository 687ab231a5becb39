// Every fixed number of the table's physics, in twips and twips per tick, in one place.
// Several look off by a little; they are the values the game is tuned to, so keep them.
#pragma once

namespace rink::constants {

// The table is 3495 x 5775 and the shapes 255 x 255, so the exact bounds of a shape's corner would be
// 3240 and 5520. The puck is kept 40 twips further in on both sides: 3200 and 5480 are meant.
inline constexpr double rightBound = 3200;
inline constexpr double bottomBound = 5480;
inline constexpr double leftBound = 0;
inline constexpr double topBound = 0;
// A position that passed a bound is mirrored about it: 2 x bound - position.
inline constexpr double mirrorX = 2 * rightBound;
inline constexpr double mirrorY = 2 * bottomBound;
inline constexpr double wallRestitution = 0.8;

// Both goal mouths span this x range; the ends themselves belong to the wall.
inline constexpr double goalMouthLeft = 1320;
inline constexpr double goalMouthRight = 2160;
// After a goal the puck's top tells which goal it went through.
inline constexpr double topGoalBelow = 100;

// Puck and paddles touch when their corners are closer than this. Their radii add up to 255; the
// contact test uses 240 on purpose, so a touch looks like a slight overlap.
inline constexpr double contactDistance = 240;
// Added to the x offset given to the reflection, so a puck straight above a paddle still has a
// defined angle.
inline constexpr double reflectionOffset = 0.05;
// Below this vertical speed the puck counts as slow for re-arming the player's latch.
inline constexpr double latchThreshold = 15;

inline constexpr double reserveVX = 100;
inline constexpr double reserveVY = 0;

inline constexpr float serveLeft = 120;
inline constexpr float serveTop = 2760;
inline constexpr float serveVX = 0;
inline constexpr float serveVY = 200;

// The player's paddle sits with its corner this far up and left of the pointer.
inline constexpr double pointerOffset = 120;

// Computer paddle: its vertical moves, tried in this order each tick. "Stay above" holds it above a
// puck in its half that is not falling fast; "follow down" takes it down to a puck near its goal
// line; otherwise it "backs up" toward its goal line.
inline constexpr double stayAboveMaxFall = 20;               // stay above: for a puck falling slower than this
inline constexpr double stayAboveJump = 240;                 // stay above: the jump up when below or too close
inline constexpr double stayAboveMargin = -contactDistance;  // stay above: "too close" compared to this
inline constexpr double followDownZone = 500;                // follow down: for a puck above this line
inline constexpr double dropStep = 100;                      // stay above and follow down: the step down
inline constexpr double backUpStep = 120;                    // back up: the step toward its goal line

}  // namespace rink::constants

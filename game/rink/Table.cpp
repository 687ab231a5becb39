// One tick of the table: either the scoring of a goal found at the previous tick, or the motion of
// the puck (walls, goal mouths, move) followed by the computer's paddle and both paddles' contacts.
#include <cmath>

#include "game/rink/Table.h"
#include "game/rink/constants.h"
#include "game/rink/contact.h"
#include "game/rink/rounding.h"

namespace rink {

using namespace constants;

namespace {

void play(TickOutcome& out, Sound sound)
{
    if (out.soundCount < static_cast<int>(out.sounds.size())) {
        out.sounds[static_cast<std::size_t>(out.soundCount++)] = sound;
    }
}

// The mouth's end points belong to the wall: a puck at exactly 1320 or 2160 bounces.
bool inGoalMouth(float x)
{
    return goalMouthLeft < x && x < goalMouthRight;
}

// The goal was found at the previous tick; the puck is still where it left the table.
void scoreGoal(Table& t, const TickInput& in, TickOutcome& out)
{
    Variables& v = t.vars;
    v.puckVX = f32(reserveVX);
    v.puckVY = f32(reserveVY);

    int playerScore = in.playerScore;
    int computerScore = in.computerScore;
    if (v.puckY < topGoalBelow) {
        out.goal = Goal::Player;
        play(out, Sound::Woowee);
        ++playerScore;
    } else {
        out.goal = Goal::Computer;
        play(out, Sound::Amidead);
        ++computerScore;
    }

    if (playerScore == in.matchLength) {
        out.matchEnd = MatchEnd::PlayerWon;
    } else if (computerScore == in.matchLength) {
        out.matchEnd = MatchEnd::ComputerWon;
    }
    if (out.matchEnd != MatchEnd::None) {
        v.puckX = t.puck.left;
        v.puckY = t.puck.top;
        v.puckVX = 0;
        v.puckVY = 0;
    }

    // Back on the centre line at the x where it left; the next tick draws it there.
    v.puckY = in.centreY;
    v.goalPending = 0;
}

// Tests the position reached at the previous tick. Returns false when the puck is in a goal mouth,
// which ends the tick before anything moves.
bool bounceOffWalls(Variables& v, TickOutcome& out)
{
    if (v.puckX < leftBound) {
        play(out, Sound::Beep);
        v.puckVX = f32(-wallRestitution * v.puckVX);
        v.puckX = -v.puckX;
    }
    if (v.puckY < topBound) {
        if (inGoalMouth(v.puckX)) {
            v.goalPending = -1;
            return false;
        }
        play(out, Sound::Beep);
        v.puckVY = f32(-wallRestitution * v.puckVY);
        v.puckY = -v.puckY;
    }
    if (v.puckX > rightBound) {
        play(out, Sound::Beep);
        v.puckVX = f32(-wallRestitution * v.puckVX);
        v.puckX = f32(mirrorX - v.puckX);
    }
    if (v.puckY > bottomBound) {
        if (inGoalMouth(v.puckX)) {
            v.goalPending = -1;
            return false;
        }
        play(out, Sound::Beep);
        v.puckVY = f32(-wallRestitution * v.puckVY);
        v.puckY = f32(mirrorY - v.puckY);
    }
    return true;
}

void move(Table& t, TickOutcome& out)
{
    Variables& v = t.vars;
    // The new position may lie outside the bounds; it is drawn there and corrected next tick.
    v.puckX = f32(double(v.puckX) + v.puckVX);
    v.puckY = f32(double(v.puckY) + v.puckVY);
    t.puck = {v.puckX, v.puckY};
    out.puckMoved = true;
}

void rememberPaddles(Table& t)
{
    Variables& v = t.vars;
    v.paddle1PrevX = v.paddle1X;
    v.paddle1PrevY = v.paddle1Y;
    v.paddle2PrevX = v.paddle2X;
    v.paddle2PrevY = v.paddle2Y;
    v.paddle1X = t.paddle1.left;
    v.paddle1Y = t.paddle1.top;
}

void motion(Table& t, const TickInput& in, TickOutcome& out)
{
    Variables& v = t.vars;
    // A latch re-arms once the puck heads back toward its paddle's side. Slow vertical motion counts
    // as coming toward the player, so the player can always reach a puck that has stalled.
    if (v.puckVY > 0 || std::fabs(v.puckVY) < latchThreshold) {
        v.paddle1Hit = 0;
    } else {
        v.paddle2Hit = 0;
    }

    if (!bounceOffWalls(v, out)) {
        return;
    }
    move(t, out);
    rememberPaddles(t);
    computerStep(t, in.skill, in.centreY);
    out.paddle2Moved = true;

    // The player's contact comes first; the computer's sees the puck as the player's left it.
    if (resolveContact(v, {v.paddle1X, v.paddle1Y, v.paddle1PrevX, v.paddle1PrevY}, v.paddle1Hit, PaddleSide::Player,
                       in.centreY)) {
        play(out, Sound::Dodge);
    }
    if (resolveContact(v, {v.paddle2X, v.paddle2Y, v.paddle2PrevX, v.paddle2PrevY}, v.paddle2Hit, PaddleSide::Computer,
                       in.centreY)) {
        play(out, Sound::Dodge);
    }
}

}  // namespace

const char* cuePath(Sound sound)
{
    switch (sound) {
    case Sound::Beep:
        return "<beep>";
    case Sound::Woowee:
        return "sounds\\woowee.wav";
    case Sound::Amidead:
        return "sounds\\amidead.wav";
    case Sound::Dodge:
        return "sounds\\dodge.wav";
    }
    return "<beep>";
}

TickOutcome tick(Table& t, const TickInput& in)
{
    TickOutcome out;
    if (t.vars.goalPending != 0) {
        scoreGoal(t, in, out);
    } else {
        motion(t, in, out);
    }
    return out;
}

void serve(Table& t)
{
    t.puck = {serveLeft, serveTop};
    t.vars.puckX = t.puck.left;
    t.vars.puckY = t.puck.top;
    t.vars.puckVX = serveVX;
    t.vars.puckVY = serveVY;
}

void stop(Table& t)
{
    t.vars.puckVX = 0;
    t.vars.puckVY = 0;
}

Shape playerPaddleAt(float pointerX, float pointerY, float centreY, bool paddleFree)
{
    const float top = f32(double(pointerY) - pointerOffset);
    return {f32(double(pointerX) - pointerOffset), paddleFree ? top : max(top, centreY)};
}

}  // namespace rink

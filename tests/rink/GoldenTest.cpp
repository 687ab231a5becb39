// A scripted series of matches, pinned to the last bit: any change to the physics, however small,
// changes the final state or the tallies here. When a change is meant, re-pin from the failure output.
#include <gtest/gtest.h>

#include <iomanip>
#include <limits>

#include "game/rink/Table.h"

namespace {

// A triangle wave over [0, span], advancing `step` per tick: integer-only, so the script is exact.
int triangle(int tickIndex, int step, int span)
{
    const int phase = (tickIndex * step) % (2 * span);
    return phase <= span ? phase : 2 * span - phase;
}

// The mouse handler without "Paddle Free".
void movePointer(rink::Table& t, int x, int y, float centreY)
{
    t.paddle1 = rink::playerPaddleAt(static_cast<float>(x), static_cast<float>(y), centreY, false);
}

struct Tally {
    int ticks = 0;
    int playerGoals = 0;
    int computerGoals = 0;
    int playerWins = 0;
    int computerWins = 0;
    int beeps = 0;
    int dodges = 0;
};

// Plays matches of three goals with the pointer sweeping the player's half on two incommensurate
// triangle waves; each finished match is followed at once by a new Start with another skill.
Tally playScript(rink::Table& t, int ticks)
{
    const int skills[] = {50, 80, 30, 100, 65};
    Tally tally;
    rink::TickInput in;
    rink::serve(t);
    for (int i = 0; i < ticks; ++i) {
        movePointer(t, 60 + triangle(i, 37, 3380), 2900 + triangle(i, 43, 2700), in.centreY);
        const rink::TickOutcome out = rink::tick(t, in);
        ++tally.ticks;
        for (int s = 0; s < out.soundCount; ++s) {
            tally.beeps += out.sounds[static_cast<std::size_t>(s)] == rink::Sound::Beep;
            tally.dodges += out.sounds[static_cast<std::size_t>(s)] == rink::Sound::Dodge;
        }
        if (out.goal == rink::Goal::Player) {
            ++tally.playerGoals;
            ++in.playerScore;
        } else if (out.goal == rink::Goal::Computer) {
            ++tally.computerGoals;
            ++in.computerScore;
        }
        if (out.matchEnd != rink::MatchEnd::None) {
            (out.matchEnd == rink::MatchEnd::PlayerWon ? tally.playerWins : tally.computerWins) += 1;
            in.playerScore = 0;
            in.computerScore = 0;
            in.skill = skills[(tally.playerWins + tally.computerWins) % 5];
            rink::serve(t);
        }
    }
    return tally;
}

void expectBits(float actual, float expected, const char* name)
{
    EXPECT_EQ(actual, expected) << name << " is " << std::setprecision(std::numeric_limits<float>::max_digits10)
                                << actual;
}

TEST(Golden, ScriptedMatchesEndInThePinnedState)
{
    rink::Table t;
    const Tally tally = playScript(t, 8000);

    EXPECT_EQ(tally.playerGoals, 5);
    EXPECT_EQ(tally.computerGoals, 9);
    EXPECT_EQ(tally.playerWins, 1);
    EXPECT_EQ(tally.computerWins, 2);
    EXPECT_EQ(tally.beeps, 150);
    EXPECT_EQ(tally.dodges, 78);

    const rink::Variables& v = t.vars;
    expectBits(v.puckX, 1427.50488f, "puckX");
    expectBits(v.puckY, 2880, "puckY");
    expectBits(v.puckVX, -20.9715176f, "puckVX");
    expectBits(v.puckVY, 0, "puckVY");
    expectBits(v.paddle1PrevX, 1454, "paddle1PrevX");
    expectBits(v.paddle1X, 1417, "paddle1X");
    expectBits(v.paddle1PrevY, 4466, "paddle1PrevY");
    expectBits(v.paddle1Y, 4423, "paddle1Y");
    expectBits(v.paddle2PrevX, 1464.52051f, "paddle2PrevX");
    expectBits(v.paddle2X, 1443.54895f, "paddle2X");
    expectBits(v.paddle2PrevY, 0, "paddle2PrevY");
    expectBits(v.paddle2Y, 0, "paddle2Y");
    EXPECT_EQ(v.paddle1Hit, 0);
    EXPECT_EQ(v.paddle2Hit, -1);
    EXPECT_EQ(v.goalPending, 0);

    expectBits(t.puck.left, 1427.50488f, "puck.left");
    expectBits(t.puck.top, 2880, "puck.top");
    expectBits(t.paddle1.left, 1417, "paddle1.left");
    expectBits(t.paddle1.top, 4423, "paddle1.top");
    expectBits(t.paddle2.left, 1443.54895f, "paddle2.left");
    expectBits(t.paddle2.top, 0, "paddle2.top");
}

}  // namespace

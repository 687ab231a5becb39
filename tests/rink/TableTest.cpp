// The tick's own steps: walls, goal mouths, scoring, the end of a match, the re-serve after a goal,
// and Start and Stop as the window applies them to the puck.
#include <gtest/gtest.h>

#include <cmath>

#include "game/rink/Table.h"
#include "tests/rink/TableSetup.h"

namespace {

using rink::Goal;
using rink::MatchEnd;
using rink::Sound;
using rinktest::quietTable;
using rinktest::soundsOf;

// Checks the tick one rule at a time, mostly from tables of cases that place the puck by hand, run
// one tick or a few, and compare the result exactly. Positions and velocities are read from the
// table's variables, while sounds, goals and match ends come from the tick's outcome. A goal spans
// two ticks, linked by the pending latch in the variables, so some tests set that latch themselves
// to start at the scoring tick. The remaining tests call serve, stop, the cue names and the
// player's paddle placement directly.
struct WallCase {
    const char* name;
    float x, y, vx, vy;
    float expectedX, expectedY, expectedVX, expectedVY;
    int beeps;
};

// At the left wall a speed of -50 comes back as 40, and the expected X of 70 is 30 plus that new
// speed: the rebound and the next step both fall within one tick.
TEST(Walls, PuckBouncesLosingAFifthAndMovesOnInTheSameTick)
{
    // The ends of the mouth belong to the wall: at X 1320 and 2160 the puck still bounces, while
    // the goal tests use 1500, which goes through. A corner bounces on both axes and beeps twice.
    // The last row starts inside the bounds and simply moves by its velocity.
    const WallCase cases[] = {
        {"left wall", -30, 4000, -50, 0, 70, 4000, 40, 0, 1},
        {"right wall", 3250, 4000, 60, 0, 3102, 4000, -48, 0, 1},
        {"top edge beside the mouth", 500, -30, 0, -50, 500, 70, 0, 40, 1},
        {"bottom edge beside the mouth", 500, 5530, 0, 60, 500, 5382, 0, -48, 1},
        {"top edge at the mouth's left end", 1320, -30, 0, -50, 1320, 70, 0, 40, 1},
        {"top edge at the mouth's right end", 2160, -30, 0, -50, 2160, 70, 0, 40, 1},
        {"bottom edge at the mouth's left end", 1320, 5530, 0, 60, 1320, 5382, 0, -48, 1},
        {"bottom edge at the mouth's right end", 2160, 5530, 0, 60, 2160, 5382, 0, -48, 1},
        {"top-left corner", -30, -30, -50, -50, 70, 70, 40, 40, 2},
        {"bottom-right corner", 3250, 5530, 60, 60, 3102, 5382, -48, -48, 2},
        {"inside the bounds", 3200, 5480, 10, 10, 3210, 5490, 10, 10, 0},
    };
    for (const WallCase& c : cases) {
        SCOPED_TRACE(c.name);
        rink::Table t = quietTable(c.x, c.y, c.vx, c.vy);
        const rink::TickOutcome out = rink::tick(t, {});
        EXPECT_EQ(t.vars.puckX, c.expectedX);
        EXPECT_EQ(t.vars.puckY, c.expectedY);
        EXPECT_EQ(t.vars.puckVX, c.expectedVX);
        EXPECT_EQ(t.vars.puckVY, c.expectedVY);
        // Comparing the whole list also rules out any other sound, and a count of zero demands
        // silence.
        EXPECT_EQ(soundsOf(out), std::vector<Sound>(static_cast<std::size_t>(c.beeps), Sound::Beep));
        EXPECT_TRUE(out.puckMoved);
        EXPECT_EQ(t.puck.left, c.expectedX);
        EXPECT_EQ(t.puck.top, c.expectedY);
        EXPECT_EQ(t.vars.goalPending, 0);
    }
}

struct GoalCase {
    const char* name;
    float y;
    float vy;
    Goal scorer;
    Sound cue;
};

// Three ticks are needed. The first only sets the latch, leaving the puck where it is, with no
// sound and no goal reported. The second names the scorer, plays the cue, clears the latch and
// re-serves from the centre line. The third moves the puck again.
TEST(Goals, PuckInAMouthIsScoredAtTheNextTickAndComesBackOnTheCentreLine)
{
    const GoalCase cases[] = {
        {"out at the top", -30, -50, Goal::Player, Sound::Woowee},
        {"out at the bottom", 5530, 60, Goal::Computer, Sound::Amidead},
    };
    for (const GoalCase& c : cases) {
        SCOPED_TRACE(c.name);
        rink::Table t = quietTable(1500, c.y, 0, c.vy);

        const rink::TickOutcome found = rink::tick(t, {});
        EXPECT_EQ(t.vars.goalPending, -1);
        EXPECT_TRUE(soundsOf(found).empty());
        EXPECT_FALSE(found.puckMoved);
        EXPECT_FALSE(found.paddle2Moved);
        EXPECT_EQ(found.goal, Goal::None);
        EXPECT_EQ(t.vars.puckY, c.y);

        const rink::TickOutcome scored = rink::tick(t, {});
        EXPECT_EQ(scored.goal, c.scorer);
        EXPECT_EQ(soundsOf(scored), std::vector<Sound>{c.cue});
        EXPECT_EQ(scored.matchEnd, MatchEnd::None);
        EXPECT_FALSE(scored.puckMoved);
        EXPECT_EQ(t.vars.goalPending, 0);
        // X survives the goal; only Y is reset, and the puck leaves sideways at 100 whichever side
        // scored.
        EXPECT_EQ(t.vars.puckX, 1500);
        EXPECT_EQ(t.vars.puckY, 2880);
        EXPECT_EQ(t.vars.puckVX, 100);
        EXPECT_EQ(t.vars.puckVY, 0);

        const rink::TickOutcome next = rink::tick(t, {});
        EXPECT_TRUE(next.puckMoved);
        EXPECT_EQ(t.puck.left, 1600);
        EXPECT_EQ(t.puck.top, 2880);
    }
}

TEST(Goals, ScoringTickUsesTheWindowsCentreLine)
{
    rink::Table t = quietTable(1500, -30, 0, -50);
    // Setting the latch by hand skips the tick that would have found the goal.
    t.vars.goalPending = -1;
    rink::TickInput in;
    in.centreY = 3000;
    rink::tick(t, in);
    EXPECT_EQ(t.vars.puckY, 3000);
}

// The scores are those before the goal, and Y chooses the scorer: -30 is out at the top, a goal
// for the player, and 5530 is out at the bottom, a goal for the computer.
struct MatchCase {
    const char* name;
    int matchLength;
    int playerScore;
    int computerScore;
    float y;
    MatchEnd expected;
};

// With a match length of 3, a score of 2 becomes 3 and ends the match, while 1 becomes 2 and play
// goes on, even if the other side already stands at 2.
TEST(MatchEnd, DecidedByTheIncrementedScoreAgainstTheMatchLength)
{
    const MatchCase cases[] = {
        {"first goal of a one-goal match", 1, 0, 0, -30, MatchEnd::PlayerWon},
        {"computer's first goal of a one-goal match", 1, 0, 0, 5530, MatchEnd::ComputerWon},
        {"player breaks 2:2 in a three-goal match", 3, 2, 2, -30, MatchEnd::PlayerWon},
        {"computer breaks 2:2 in a three-goal match", 3, 2, 2, 5530, MatchEnd::ComputerWon},
        {"player reaches 2 of 3", 3, 1, 2, -30, MatchEnd::None},
        {"computer reaches 2 of 3", 3, 2, 1, 5530, MatchEnd::None},
        {"player reaches 7 of 7", 7, 6, 0, -30, MatchEnd::PlayerWon},
    };
    for (const MatchCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The shape still shows the previous tick's position: a contact moved the puck after drawing.
        rink::Table t = quietTable(1500, c.y, 0, c.y < 0 ? -50 : 60);
        // The shape is set 10 to the left of the variables so that the checks below can tell which
        // of the two X values the tick kept.
        t.puck = {1490, c.y < 0 ? -20.0f : 5520.0f};
        t.vars.goalPending = -1;
        rink::TickInput in;
        in.matchLength = c.matchLength;
        in.playerScore = c.playerScore;
        in.computerScore = c.computerScore;

        const rink::TickOutcome out = rink::tick(t, in);
        EXPECT_EQ(out.matchEnd, c.expected);
        EXPECT_EQ(t.vars.puckY, 2880);
        EXPECT_EQ(t.vars.goalPending, 0);
        if (c.expected == MatchEnd::None) {
            EXPECT_EQ(t.vars.puckX, 1500);
            EXPECT_EQ(t.vars.puckVX, 100);
        } else {
            // A finished match takes X from the shape (1490) and leaves the puck at rest; an
            // unfinished one keeps the variable's X (1500) and serves at 100.
            EXPECT_EQ(t.vars.puckX, 1490);
            EXPECT_EQ(t.vars.puckVX, 0);
        }
        EXPECT_EQ(t.vars.puckVY, 0);
    }
}

TEST(Reserve, PuckSlidesAlongTheCentreLineLosingAFifthAtEachBounce)
{
    rink::Table t = quietTable(1500, -30, 0, -50);
    t.vars.goalPending = -1;
    rink::tick(t, {});

    std::vector<float> speeds;
    // Six bounces are enough; the limit of 400 ticks keeps the loop from running forever if the
    // puck stops bouncing.
    for (int i = 0; i < 400 && speeds.size() < 6; ++i) {
        const rink::TickOutcome out = rink::tick(t, {});
        ASSERT_EQ(t.vars.puckY, 2880);
        ASSERT_EQ(t.vars.puckVY, 0);
        ASSERT_EQ(out.goal, Goal::None);
        // Holds for no sound or one, and fails for two or more.
        ASSERT_EQ(out.soundCount, out.soundCount > 0 ? 1 : 0);
        if (out.soundCount == 1) {
            ASSERT_EQ(out.sounds[0], Sound::Beep);
            speeds.push_back(std::fabs(t.vars.puckVX));
        }
    }
    ASSERT_EQ(speeds.size(), 6u);
    float expected = 100;
    for (float speed : speeds) {
        // The product is formed in double and rounded to float once per bounce (80, 64, 51.2 and
        // so on). The comparison is exact, so multiplying in float here could differ in the last
        // bit.
        expected = static_cast<float>(0.8 * expected);
        EXPECT_EQ(speed, expected);
    }
}

// A new table has its puck at 0, 0 with no velocity, which must cause neither a bounce nor a goal,
// although the corner lies on two edges.
TEST(Idle, PuckRestsInTheCornerBeforeTheFirstStart)
{
    rink::Table t;
    for (int i = 0; i < 100; ++i) {
        const rink::TickOutcome out = rink::tick(t, {});
        ASSERT_EQ(out.soundCount, 0);
        ASSERT_EQ(t.puck.left, 0);
        ASSERT_EQ(t.puck.top, 0);
    }
    // The computer keeps hovering a contact distance above the resting puck rather than drifting off.
    EXPECT_LT(t.paddle2.top, -140);
    EXPECT_GT(t.paddle2.top, -480);
}

// Serve replaces the puck's position and velocity in both the shape and the variables, but leaves
// the player's paddle and its hit latch as they were.
TEST(StartStop, ServeMovesThePuckToTheLeftWallMovingDown)
{
    rink::Table t = quietTable(2000, 1000, 30, -70);
    t.vars.paddle1Hit = -1;
    t.vars.goalPending = 0;
    rink::serve(t);
    EXPECT_EQ(t.puck.left, 120);
    EXPECT_EQ(t.puck.top, 2760);
    EXPECT_EQ(t.vars.puckX, 120);
    EXPECT_EQ(t.vars.puckY, 2760);
    EXPECT_EQ(t.vars.puckVX, 0);
    EXPECT_EQ(t.vars.puckVY, 200);
    EXPECT_EQ(t.vars.paddle1Hit, -1);
    EXPECT_EQ(t.paddle1.left, 0);
}

// Only the velocity is cleared; a pending goal and a hit latch both outlive the stop.
TEST(StartStop, StopHaltsThePuckWhereItIsAndKeepsLatches)
{
    rink::Table t = quietTable(2000, 1000, 30, -70);
    t.vars.paddle2Hit = -1;
    t.vars.goalPending = -1;
    rink::stop(t);
    EXPECT_EQ(t.vars.puckVX, 0);
    EXPECT_EQ(t.vars.puckVY, 0);
    EXPECT_EQ(t.vars.puckX, 2000);
    EXPECT_EQ(t.vars.puckY, 1000);
    EXPECT_EQ(t.vars.paddle2Hit, -1);
    EXPECT_EQ(t.vars.goalPending, -1);
}

TEST(Cues, EachSoundNamesItsFile)
{
    // Beep has a marker in place of a path; the other cues are paths with a backslash.
    EXPECT_STREQ(rink::cuePath(Sound::Beep), "<beep>");
    EXPECT_STREQ(rink::cuePath(Sound::Woowee), "sounds\\woowee.wav");
    EXPECT_STREQ(rink::cuePath(Sound::Amidead), "sounds\\amidead.wav");
    EXPECT_STREQ(rink::cuePath(Sound::Dodge), "sounds\\dodge.wav");
}

TEST(PlayerPaddle, SitsUpAndLeftOfThePointerAndStopsAtTheCentreLineUnlessFree)
{
    struct Case {
        float x, y;
        bool free;
        rink::Shape expected;
    };
    // The paddle sits 120 up and left of the pointer. Pointer Y 4000 gives 3880, but 2000 would
    // give 1880, above the line, and is held at 2880 unless the paddle is free. Pointer Y 3000.25
    // gives 2880.25, just past the line, and is kept. X is not limited, and a free paddle may
    // leave the table altogether.
    for (const Case& c : {Case{1000, 4000, false, {880, 3880}}, Case{1000, 2000, false, {880, 2880}},
                          Case{1000, 2000, true, {880, 1880}}, Case{0.5f, 3000.25f, false, {-119.5f, 2880.25f}},
                          Case{-200, -200, true, {-320, -320}}}) {
        const rink::Shape at = rink::playerPaddleAt(c.x, c.y, 2880, c.free);
        EXPECT_EQ(at.left, c.expected.left) << c.x << "," << c.y << (c.free ? " free" : "");
        EXPECT_EQ(at.top, c.expected.top) << c.x << "," << c.y << (c.free ? " free" : "");
    }
}

}  // namespace

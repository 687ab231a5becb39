// The computer's paddle: its sideways step toward the puck, capped by the skill, and its three
// vertical rules.
#include <gtest/gtest.h>

#include <vector>

#include "game/rink/Table.h"
#include "tests/rink/TableSetup.h"

namespace {

using rinktest::placePaddle2;

// Sets only the puck's variables and leaves the rest of the table as constructed, which is enough
// for tests that call computerStep directly. The test that goes through tick starts from
// quietTable instead.
rink::Table tableWithPuck(float x, float y, float vx, float vy)
{
    rink::Table t;
    t.vars.puckX = x;
    t.vars.puckY = y;
    t.vars.puckVX = vx;
    t.vars.puckVY = vy;
    return t;
}

struct SidewaysCase {
    const char* name;
    float puckX;
    float puckVX;
    int skill;
    // Signed change of the paddle's left edge; negative is to the left.
    float expectedStep;
};

TEST(ComputerPaddle, StepsSidewaysAtThePucksSpeedCappedByTheSkill)
{
    // A puck moving further away is matched up to the skill: at 80 with skill 50 the step is 50.
    // One coming back toward the paddle draws the full skill, so a puck on the right moving left
    // at 30 still gives 50. An equal x is treated like a puck on the left, and a puck with no
    // sideways speed gives no step on either side.
    const SidewaysCase cases[] = {
        {"right of it, moving right at 30", 1800, 30, 50, 30},
        {"right of it, moving right at 80", 1800, 80, 50, 50},
        {"right of it, moving left at 30", 1800, -30, 50, 50},
        {"left of it, moving left at 30", 1200, -30, 50, -30},
        {"left of it, moving right at 80", 1200, 80, 50, -50},
        {"same x, moving left at 30", 1500, -30, 50, -30},
        {"right of it, no sideways speed", 1800, 0, 50, 0},
        {"left of it, no sideways speed", 1200, 0, 100, 0},
        {"skill 0, right of it", 1800, 30, 0, 0},
        {"skill 0, left of it", 1200, -80, 0, 0},
        {"skill 100, left of it, fast", 1200, -300, 100, -100},
    };
    for (const SidewaysCase& c : cases) {
        SCOPED_TRACE(c.name);
        // In the player's half with the paddle's top at 0: no vertical rule moves it.
        rink::Table t = tableWithPuck(c.puckX, 3000, c.puckVX, 0);
        placePaddle2(t, 1500, 0);
        rink::computerStep(t, c.skill, 2880);
        EXPECT_EQ(t.paddle2.left, 1500 + c.expectedStep);
        EXPECT_EQ(t.vars.paddle2X, t.paddle2.left);
        EXPECT_EQ(t.paddle2.top, 0);
    }
}

struct VerticalCase {
    const char* name;
    float puckY;
    float puckVY;
    float top;
    std::vector<float> puckYs;  // where the puck is at each step
    std::vector<float> expectedTops;
};

TEST(ComputerPaddle, VerticalStepIsTheFirstMoveThatApplies)
{
    // Stay above compares the top with puckY - 240. 1900 is past 1760, so the paddle jumps 240 up
    // to 1660; with the puck at 1950 the limit is 1710, so it drops 100 to 1760. Backing up takes
    // 120 a step while the top is greater than 0, hence 200, 80, -40 and then no change.
    const VerticalCase cases[] = {
        {"stay above: below a rising puck, jumps up, then drops back", 2000, -50, 1900, {2000, 1950}, {1660, 1760}},
        {"stay above: exactly 240 above a still puck drops", 2000, 0, 1760, {2000}, {1860}},
        {"stay above: rises past the table's top edge", 100, 0, 0, {100, 100, 100}, {-240, -140, -40}},
        {"follow down: puck near the goal line below it", 400, 60, 100, {400, 400}, {200, 300}},
        {"back up: puck in the player's half", 3000, 0, 200, {3000, 3000, 3000}, {80, -40, -40}},
        {"back up: puck on the centre line", 2880, -50, 500, {2880}, {380}},
        {"back up: puck falling at 20 in the computer's half", 2000, 20, 1900, {2000}, {1780}},
    };
    for (const VerticalCase& c : cases) {
        SCOPED_TRACE(c.name);
        rink::Table t = tableWithPuck(1500, c.puckY, 0, c.puckVY);
        placePaddle2(t, 1500, c.top);
        for (std::size_t i = 0; i < c.puckYs.size(); ++i) {
            t.vars.puckY = c.puckYs[i];
            rink::computerStep(t, 50, 2880);
            EXPECT_EQ(t.paddle2.top, c.expectedTops[i]) << "step " << i;
            EXPECT_EQ(t.vars.paddle2Y, t.paddle2.top) << "step " << i;
        }
    }
}

TEST(ComputerPaddle, StayAboveComparesTheRememberedTopNotTheShapes)
{
    // paddle2Y follows vertical moves only; a shape moved by other means is judged by the variable.
    rink::Table t = tableWithPuck(1500, 2000, 0, -50);
    t.paddle2 = {1500, 1900};
    t.vars.paddle2X = 1500;
    t.vars.paddle2Y = 1000;
    // The remembered 1000 is short of the limit of 1760, so the rule drops the paddle, and the 100
    // is added to the shape's 1900. Judged by the shape, the paddle would jump up to 1660.
    rink::computerStep(t, 50, 2880);
    EXPECT_EQ(t.paddle2.top, 2000);
    EXPECT_EQ(t.vars.paddle2Y, 2000);
}

TEST(ComputerPaddle, MovesEveryTickOfTheMotionBranchOnly)
{
    rink::Table t = rinktest::quietTable(1800, 3000, 30, 0);
    placePaddle2(t, 1500, 200);
    const rink::TickOutcome moved = rink::tick(t, {});
    EXPECT_TRUE(moved.paddle2Moved);
    EXPECT_EQ(t.paddle2.left, 1530);
    EXPECT_EQ(t.paddle2.top, 80);
    EXPECT_EQ(t.vars.paddle2PrevX, 1500);
    EXPECT_EQ(t.vars.paddle2PrevY, 200);

    // A pending goal takes the next tick out of the motion branch. The puck is still to the
    // paddle's right and moving right, so a motion tick would have shifted the paddle again.
    t.vars.goalPending = -1;
    const rink::TickOutcome scoring = rink::tick(t, {});
    EXPECT_FALSE(scoring.paddle2Moved);
    EXPECT_EQ(t.paddle2.left, 1530);
    EXPECT_EQ(t.paddle2.top, 80);
}

}  // namespace

// Puck-paddle contacts: push-out to the contact distance, reflection (nvitesse), the paddle's share of
// its own motion, the latches, and the two cases with no defined direction.
#include <gtest/gtest.h>

#include <cmath>

#include "game/rink/Table.h"
#include "game/rink/contact.h"
#include "tests/rink/TableSetup.h"

namespace {

using rink::Sound;
using rinktest::placePaddle1;
using rinktest::placePaddle2;
using rinktest::quietTable;
using rinktest::soundsOf;

struct ReflectionCase {
    const char* name;
    // dx is the puck's x minus the paddle's, but dy is the paddle's y minus the puck's. Since y
    // grows downward, a puck 240 straight above the paddle has dy = 240.
    float vx, vy, dx, dy;
};

// The reflection across the tangent, written as vectors: n along (dx, -dy), v - 2 (v . n) n.
void expectMirrored(const ReflectionCase& c, double tolerance)
{
    SCOPED_TRACE(c.name);
    float vx = c.vx, vy = c.vy, dx = c.dx, dy = c.dy;
    rink::nvitesse(vx, vy, dx, dy);
    const double length = std::hypot(double(c.dx), double(c.dy));
    // Negating dy brings the normal back to table coordinates. For velocity (-70, 70) and a puck
    // up and to the right, n is about (0.707, -0.707) and v . n about -99, so the result is about
    // (70, -70).
    const double nx = c.dx / length, ny = -c.dy / length;
    const double along = c.vx * nx + c.vy * ny;
    EXPECT_NEAR(vx, c.vx - 2 * along * nx, tolerance);
    EXPECT_NEAR(vy, c.vy - 2 * along * ny, tolerance);
    // The offsets are passed as variables too, and the call must leave them as they were.
    EXPECT_EQ(dx, c.dx);
    EXPECT_EQ(dy, c.dy);
}

TEST(Nvitesse, ReflectsAcrossTheTangentKeepingTheSpeed)
{
    const ReflectionCase cases[] = {
        {"puck straight above, falling", 0, 100, 0.05f, 240},
        {"puck straight to the right, moving left", -100, 30, 240.05f, 0},
        {"puck up and to the right", -70, 70, 169.75f, 169.7f},
        {"puck down and to the left", 120, -40, -100, -218.1f},
        {"glancing blow", 200, 10, 30, 238},
        {"velocity along the tangent", 100, 0, 0.05f, 240},
    };
    for (const ReflectionCase& c : cases) {
        expectMirrored(c, 1e-3);
    }
}

TEST(Nvitesse, PuckStraightAboveLeavesStraightUpAndBesideReversesSideways)
{
    float vx = 0, vy = 100, dx = 0.05f, dy = 240;
    rink::nvitesse(vx, vy, dx, dy);
    // The 0.05 offset tilts the normal slightly: 2 * 100 * 0.05 / 240 leaves about 0.042 of
    // sideways speed, just inside the tolerance.
    EXPECT_NEAR(vx, 0, 0.05);
    EXPECT_NEAR(vy, -100, 1e-3);

    vx = -100, vy = 30, dx = 240.05f, dy = 0;
    rink::nvitesse(vx, vy, dx, dy);
    EXPECT_EQ(vx, 100);
    EXPECT_EQ(vy, 30);
}

// With no offset at all the vector form in expectMirrored would divide by a zero length, so the
// result is stated directly here: vx is kept and vy reversed, whichever side the paddle is on.
TEST(Nvitesse, ZeroXOffsetUsesTheVerticalNormal)
{
    const ReflectionCase cases[] = {
        {"paddle below", 30, 100, 0, 240},
        {"paddle above", 30, -100, 0, -240},
        {"no offset at all", 30, 100, 0, 0},
        {"negative zero offset", -30, 100, -0.0f, 5},
    };
    for (const ReflectionCase& c : cases) {
        SCOPED_TRACE(c.name);
        float vx = c.vx, vy = c.vy, dx = c.dx, dy = c.dy;
        rink::nvitesse(vx, vy, dx, dy);
        ASSERT_TRUE(std::isfinite(vx) && std::isfinite(vy));
        EXPECT_NEAR(vx, c.vx, 1e-4);
        EXPECT_NEAR(vy, -c.vy, 1e-4);
    }
}

struct StrikeCase {
    const char* name;
    float puckX, puckY, vx, vy;
    // The paddle's position one tick earlier and now; the difference is the motion it adds to the
    // puck.
    float prevLeft, prevTop, left, top;
    float expectedX, expectedY, expectedVX, expectedVY;
};

TEST(Contact, PuckIsPushedToTheContactDistanceAndReflectedWithThePaddlesMotion)
{
    // The puck moves before contact is judged: 4700 + 100 = 4800 is only 200 from a paddle at
    // 5000, so it is pushed to 4760. The paddle's motion is added once, after the puck's own
    // velocity is reflected: 100 becomes -100, and a paddle rising by 150 makes it -250.
    const StrikeCase cases[] = {
        {"still paddle below a falling puck", 1000, 4700, 0, 100, 1000, 5000, 1000, 5000, 1000, 4760, 0, -100},
        {"paddle moving up 150 below a falling puck", 1000, 4700, 0, 100, 1000, 5150, 1000, 5000, 1000, 4760, 0, -250},
        {"still paddle left of a puck moving left", 1300, 4000, -100, 0, 1000, 4000, 1000, 4000, 1240, 4000, 100, 0},
        {"paddle moving right 60 into it", 1300, 4000, -100, 0, 940, 4000, 1000, 4000, 1240, 4000, 160, 0},
    };
    for (const StrikeCase& c : cases) {
        SCOPED_TRACE(c.name);
        rink::Table t = quietTable(c.puckX, c.puckY, c.vx, c.vy);
        placePaddle1(t, c.prevLeft, c.prevTop);
        // Only the shape moves to the new position. The earlier one set by placePaddle1 stays
        // behind as the start of the motion, so swapping these two lines would lose the paddle's
        // speed.
        t.paddle1 = {c.left, c.top};

        const rink::TickOutcome out = rink::tick(t, {});
        EXPECT_EQ(soundsOf(out), std::vector<Sound>{Sound::Dodge});
        EXPECT_EQ(t.vars.puckX, c.expectedX);
        EXPECT_EQ(t.vars.puckY, c.expectedY);
        EXPECT_NEAR(t.vars.puckVX, c.expectedVX, 0.05);
        EXPECT_NEAR(t.vars.puckVY, c.expectedVY, 1e-3);
        EXPECT_EQ(t.vars.paddle1Hit, -1);
        // The shape keeps the position before the push; the next tick draws the pushed puck.
        EXPECT_EQ(t.puck.left, c.puckX + c.vx);
        EXPECT_EQ(t.puck.top, c.puckY + c.vy);
    }
}

TEST(Contact, BothPaddlesStrikeInOneTickPlayersFirst)
{
    rink::Table t = quietTable(1500, 1500, 0, 0);
    placePaddle1(t, 1500, 1700);
    placePaddle2(t, 1500, 1160);

    const rink::TickOutcome out = rink::tick(t, {});
    // The computer's paddle drops 100 to 1260, onto the puck the player's paddle pushed up to 1460.
    EXPECT_EQ(t.paddle2.top, 1260);
    EXPECT_EQ(soundsOf(out), (std::vector<Sound>{Sound::Dodge, Sound::Dodge}));
    EXPECT_EQ(t.vars.puckX, 1500);
    // This is 240 below the computer's paddle at 1260. The puck is now back within 200 of the
    // player's paddle at 1700, but that contact is not resolved a second time in the same tick.
    EXPECT_EQ(t.vars.puckY, 1500);
    // A still puck has no velocity to reflect, so the whole 100 comes from the drop of the
    // computer's paddle.
    EXPECT_NEAR(t.vars.puckVY, 100, 1e-3);
    EXPECT_EQ(t.vars.paddle1Hit, -1);
    EXPECT_EQ(t.vars.paddle2Hit, -1);
}

struct RearmCase {
    float vy;
    // In both latches -1 means the paddle has struck and is held, and 0 means it may strike.
    std::int16_t paddle1Hit;
    std::int16_t paddle2Hit;
};

TEST(Latches, PlayersRearmsWhenThePuckFallsOrIsSlowComputersWhenItRisesFast)
{
    // One threshold divides the two: a vertical speed above -15 frees the player's latch, and -15
    // or faster upward frees the computer's. Each speed here therefore frees one latch and leaves
    // the other at -1.
    const RearmCase cases[] = {{50, 0, -1}, {0, 0, -1}, {14.9f, 0, -1}, {-14.9f, 0, -1}, {-15, -1, 0}, {-100, -1, 0}};
    for (const RearmCase& c : cases) {
        SCOPED_TRACE(c.vy);
        rink::Table t = quietTable(1500, 4000, 0, c.vy);
        t.vars.paddle1Hit = -1;
        t.vars.paddle2Hit = -1;
        rink::tick(t, {});
        EXPECT_EQ(t.vars.paddle1Hit, c.paddle1Hit);
        EXPECT_EQ(t.vars.paddle2Hit, c.paddle2Hit);
    }
}

struct LatchedCase {
    const char* name;
    float vy;
    bool strikes;
};

TEST(Latches, PlayersPaddleCannotStrikeARisingPuckItJustStruck)
{
    const LatchedCase cases[] = {
        {"rising at 100", -100, false},
        {"rising at exactly 15", -15, false},
        {"rising slowly", -10, true},
        {"falling", 50, true},
    };
    for (const LatchedCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting at 4800 - vy puts the puck at 4800 after its move in every case, 100 above the
        // paddle. A strike then pushes it to 4900 - 240 = 4660, and a held latch leaves it at
        // 4800.
        rink::Table t = quietTable(1000, 4800 - c.vy, 0, c.vy);
        placePaddle1(t, 1000, 4900);
        t.vars.paddle1Hit = -1;
        const rink::TickOutcome out = rink::tick(t, {});
        EXPECT_EQ(out.soundCount, c.strikes ? 1 : 0);
        EXPECT_EQ(t.vars.puckY, c.strikes ? 4660 : 4800);
    }
}

TEST(Latches, ComputersPaddleStrikesAPuckThePlayerJustStruck)
{
    rink::Table t = quietTable(1500, 1000, 0, -100);
    placePaddle2(t, 1500, 600);
    t.vars.paddle1Hit = -1;
    t.vars.paddle2Hit = -1;

    // The puck rises to 900 and the paddle drops 100 to 700, so the puck is pushed to 940 and
    // leaves at 100 reflected plus 100 from the paddle. Rising at 100 frees the computer's latch
    // before the contact, and the strike sets it again; the player's latch has no say in it.
    const rink::TickOutcome out = rink::tick(t, {});
    EXPECT_EQ(soundsOf(out), std::vector<Sound>{Sound::Dodge});
    EXPECT_EQ(t.vars.puckY, 940);
    EXPECT_NEAR(t.vars.puckVY, 200, 1e-3);
    EXPECT_EQ(t.vars.paddle1Hit, -1);
    EXPECT_EQ(t.vars.paddle2Hit, -1);
}

TEST(Latches, ComputersLatchHoldsWhileThePuckFalls)
{
    rink::Table t = quietTable(1500, 850, 0, 50);
    placePaddle2(t, 1500, 1000);
    t.vars.paddle2Hit = -1;
    // The paddle backs up 120 to 880 and the puck falls to 900, well within contact distance. Only
    // the held latch prevents a strike, because a falling puck does not free it.
    const rink::TickOutcome out = rink::tick(t, {});
    EXPECT_EQ(t.paddle2.top, 880);
    EXPECT_EQ(out.soundCount, 0);
    EXPECT_EQ(t.vars.puckY, 900);
}

struct CornerCase {
    const char* name;
    float puckX, puckY, vx, vy;
    float prevLeft, prevTop, left, top;
    float expectedX, expectedY, expectedVX, expectedVY;
};

bool finite(const rink::Variables& v)
{
    return std::isfinite(v.puckX) && std::isfinite(v.puckY) && std::isfinite(v.puckVX) && std::isfinite(v.puckVY);
}

// The puck lands exactly on the paddle's corner, so there is no line of corners to push along.
TEST(Contact, PuckOnThePaddlesCornerIsPushedBackTheWayItCameAndSentAway)
{
    // The push goes against the puck's motion relative to the paddle: a paddle arriving from the
    // left at 300 sends a resting puck right to 1240. With no relative motion the paddle's half
    // decides, up from the player's half and down from the computer's; on the centre line the
    // player's paddle pushes up. In the case of both rising together the puck already moves along
    // the push, so its -100 is not turned round and the paddle's -100 is added, giving -200.
    const CornerCase cases[] = {
        {"falling onto a still paddle", 1000, 4900, 0, 100, 1000, 5000, 1000, 5000, 1000, 4760, 0, -100},
        {"paddle lands on a resting puck from the left", 1000, 4000, 0, 0, 700, 4000, 1000, 4000, 1240, 4000, 300, 0},
        {"puck and paddle rising together", 1000, 4100, 0, -100, 1000, 4100, 1000, 4000, 1000, 3760, 0, -200},
        {"resting on a still paddle in the player's half", 1000, 4000, 0, 0, 1000, 4000, 1000, 4000, 1000, 3760, 0, 0},
        {"resting on a free paddle in the computer's half", 1000, 2000, 0, 0, 1000, 2000, 1000, 2000, 1000, 2240, 0, 0},
        {"resting on a paddle on the centre line", 1000, 2880, 0, 0, 1000, 2880, 1000, 2880, 1000, 2640, 0, 0},
    };
    for (const CornerCase& c : cases) {
        SCOPED_TRACE(c.name);
        rink::Table t = quietTable(c.puckX, c.puckY, c.vx, c.vy);
        placePaddle1(t, c.prevLeft, c.prevTop);
        t.paddle1 = {c.left, c.top};

        const rink::TickOutcome out = rink::tick(t, {});
        ASSERT_TRUE(finite(t.vars));
        EXPECT_EQ(soundsOf(out), std::vector<Sound>{Sound::Dodge});
        EXPECT_EQ(t.vars.puckX, c.expectedX);
        EXPECT_EQ(t.vars.puckY, c.expectedY);
        EXPECT_NEAR(t.vars.puckVX, c.expectedVX, 0.05);
        EXPECT_NEAR(t.vars.puckVY, c.expectedVY, 1e-3);

        // Vector from the paddle to the pushed puck in units of the contact distance, so its
        // length must be 1 whichever direction was chosen.
        const double awayX = (double(t.vars.puckX) - c.left) / 240;
        const double awayY = (double(t.vars.puckY) - c.top) / 240;
        EXPECT_NEAR(std::hypot(awayX, awayY), 1, 1e-6);
        // The puck's speed relative to the paddle along the push. A negative value would mean it
        // is still closing in and would run into the paddle again; zero is allowed, as when both
        // are at rest.
        const double relativeAlong =
            (t.vars.puckVX - (c.left - c.prevLeft)) * awayX + (t.vars.puckVY - (c.top - c.prevTop)) * awayY;
        EXPECT_GE(relativeAlong, -1e-3);
    }
}

TEST(Contact, ComputersPaddleOnTheCentreLineSendsAStillPuckTowardThePlayer)
{
    rink::Variables v;
    v.puckX = 1500;
    v.puckY = 2880;
    std::int16_t latch = 0;
    // On the centre line the half cannot decide, so the side argument does: the computer's paddle
    // pushes down to 2880 + 240 = 3120, where the player's would push up. Both positions given for
    // the paddle are equal, so it has no motion to add.
    ASSERT_TRUE(rink::resolveContact(v, {1500, 2880, 1500, 2880}, latch, rink::PaddleSide::Computer, 2880));
    EXPECT_EQ(v.puckX, 1500);
    EXPECT_EQ(v.puckY, 3120);
    EXPECT_EQ(latch, -1);
    EXPECT_TRUE(finite(v));
}

TEST(Contact, OffsetTooSmallForTheScaleFactorCountsAsTheCorner)
{
    // 240 / d overflows a float: the ordinary push would send the puck to infinity.
    rink::Variables v;
    // 240 / 1e-38 is 2.4e40, beyond the largest float of about 3.4e38. The direction then comes
    // from the velocity: moving left at 20 against a still paddle, the puck is pushed right to 240
    // and leaves at 20.
    v.puckX = 1e-38f;
    v.puckY = 0;
    v.puckVX = -20;
    std::int16_t latch = 0;
    ASSERT_TRUE(rink::resolveContact(v, {0, 0, 0, 0}, latch, rink::PaddleSide::Player, 2880));
    ASSERT_TRUE(finite(v));
    EXPECT_EQ(v.puckX, 240);
    EXPECT_EQ(v.puckY, 0);
    EXPECT_NEAR(v.puckVX, 20, 1e-3);
}

}  // namespace

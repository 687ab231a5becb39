// A million ticks of erratic play: the pointer drifts, jumps, and lands exactly on the puck, the
// skill and "Paddle Free" change, the player stops and restarts. Nothing may ever become NaN or inf.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "game/rink/Table.h"

namespace {

// Plays one long random game against the tick and checks after every tick that no position or
// velocity has stopped being finite. The generator has a fixed seed, so the same build replays the
// same game and a failing tick number can be reached again. Each pass places the player's paddle,
// runs the tick, scans the table's floats, then feeds any goal back into the scores that the next
// tick reads. When a match ends, and now and then in mid-match, the puck is stopped, the scores
// are cleared and the puck is served again.
bool allFinite(const rink::Table& t)
{
    const rink::Variables& v = t.vars;
    const float values[] = {v.puckX,        v.puckY,    v.puckVX,       v.puckVY,      v.paddle1PrevX, v.paddle1X,
                            v.paddle1PrevY, v.paddle1Y, v.paddle2PrevX, v.paddle2X,    v.paddle2PrevY, v.paddle2Y,
                            t.puck.left,    t.puck.top, t.paddle1.left, t.paddle1.top, t.paddle2.left, t.paddle2.top};
    for (float value : values) {
        if (!std::isfinite(value)) {
            return false;
        }
    }
    return true;
}

TEST(Soak, AMillionErraticTicksKeepEveryPositionAndVelocityFinite)
{
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> percent(0, 99);
    std::uniform_real_distribution<float> pointerX(-200, 3700);
    std::uniform_real_distribution<float> pointerY(-200, 6000);
    std::uniform_real_distribution<float> drift(-250, 250);
    std::uniform_int_distribution<int> skill(0, 100);

    rink::Table t;
    rink::TickInput in;
    bool paddleFree = false;
    float pointerAtX = 1800, pointerAtY = 5200;
    int landingsOnThePuck = 0;
    int struckAfterLanding = 0;
    rink::serve(t);

    for (int i = 0; i < 1'000'000; ++i) {
        const int roll = percent(random);
        bool landed = false;
        // One roll picks the move: 0 to 2 lands on the puck's next position, 3 and 4 on its
        // present one, 5 to 14 jump, and the other 85 in 100 drift.
        if (roll < 3) {
            // Exactly where the puck will be after this tick's move, corner on corner.
            t.paddle1 = {static_cast<float>(double(t.vars.puckX) + t.vars.puckVX),
                         static_cast<float>(double(t.vars.puckY) + t.vars.puckVY)};
            landed = true;
        } else if (roll < 5) {
            t.paddle1 = {t.vars.puckX, t.vars.puckY};
        } else {
            if (roll < 15) {
                pointerAtX = pointerX(random);
                pointerAtY = pointerY(random);
            } else {
                // Drift is not clamped, so the pointer can wander far off the table until a jump
                // brings it back.
                pointerAtX += drift(random);
                pointerAtY += drift(random);
            }
            t.paddle1 = rink::playerPaddleAt(pointerAtX, pointerAtY, in.centreY, paddleFree);
        }
        if (roll == 99) {
            in.skill = skill(random);
            paddleFree = !paddleFree;
        }

        const rink::TickOutcome out = rink::tick(t, in);
        if (landed) {
            ++landingsOnThePuck;
            // A landing counts as struck only if Dodge is the tick's first sound.
            struckAfterLanding += out.soundCount > 0 && out.sounds[0] == rink::Sound::Dodge;
        }
        if (!allFinite(t)) {
            FAIL() << "a value stopped being finite at tick " << i;
        }

        if (out.goal == rink::Goal::Player) {
            ++in.playerScore;
        } else if (out.goal == rink::Goal::Computer) {
            ++in.computerScore;
        }
        // The second roll is drawn only when the first was 98 and no match has ended, so about one
        // tick in 2000 restarts in mid-match.
        if (out.matchEnd != rink::MatchEnd::None || (roll == 98 && percent(random) < 5)) {
            rink::stop(t);
            in.playerScore = 0;
            in.computerScore = 0;
            rink::serve(t);
        }
    }
    // The corner-on-corner case must actually have been played, and many times.
    EXPECT_GT(struckAfterLanding, 1000);
    // Three rolls in a hundred give about 30000 landings in a million ticks, which leaves this
    // bound ample room.
    EXPECT_GT(landingsOnThePuck, 20000);
}

}  // namespace

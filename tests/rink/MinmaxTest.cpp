// min and max: the clamp helpers of the player's and the computer's paddles.
#include <gtest/gtest.h>

#include "game/rink/Table.h"

namespace {

struct Pair {
    float a;
    float b;
    float expected;
};

TEST(Min, IsTheOrdinaryMinimumForNonNegativeAAndBForNegativeA)
{
    const Pair cases[] = {{30, 50, 30}, {80, 50, 50}, {-20, 50, 50}, {0, 50, 0}, {50, 50, 50}, {-0.5f, 0, 0}};
    for (const Pair& c : cases) {
        EXPECT_EQ(rink::min(c.a, c.b), c.expected) << "min(" << c.a << ", " << c.b << ")";
    }
}

TEST(Max, KeepsThePaddleTopAtOrBelowTheCentreLine)
{
    // Pointer Y - 120 against the centre line 2880: pointers at 1000, 3000 and 4000.
    const Pair cases[] = {{880, 2880, 2880}, {2880, 2880, 2880}, {3880, 2880, 3880}, {-120, 2880, 2880}};
    for (const Pair& c : cases) {
        EXPECT_EQ(rink::max(c.a, c.b), c.expected) << "max(" << c.a << ", " << c.b << ")";
    }
}

}  // namespace

// The pacer's beats, given the clock's times: on a grid from the start whenever the wakes come, 64 to
// a second at the system rate, and after a stall counted anew rather than made up in a burst.
#include "toolkit/Pacer.h"

#include <gtest/gtest.h>

using namespace toolkit;
using namespace std::chrono_literals;

namespace {

struct Receiver : QObject {
    void onDue() { }
};

class PacerTest : public ::testing::Test {
protected:
    Receiver receiver;
    Pacer pacer{&receiver, &Receiver::onDue};
    const Pacer::Clock::time_point start = Pacer::Clock::now();
};

TEST_F(PacerTest, SixtyFourBeatsFallInEverySecondEvenWhenWakesComeLate)
{
    pacer.restart(start);
    for (int beat = 1; beat <= 640; ++beat) {
        ASSERT_EQ(pacer.nextDue(), start + systemTickPeriod * beat);
        // Each wake comes up to most of a period late; the next beat keeps its place all the same.
        pacer.wakeForNextBeat(pacer.nextDue() + systemTickPeriod * (beat % 10) / 10);
        pacer.advance();
    }
    EXPECT_EQ(pacer.nextDue(), start + 10s + systemTickPeriod);
    EXPECT_EQ(pacer.count(), 1u);
    EXPECT_EQ(systemTickPeriod * systemTickHz, 1s);
}

TEST_F(PacerTest, AfterAStallTheBeatsStartAnewFromNowWithoutABurst)
{
    struct Case {
        std::chrono::nanoseconds late;  // how far past the beat that was due the wake is asked for
        bool countsAnew;
    };
    const Case cases[] = {{0ns, false}, {systemTickPeriod, false}, {systemTickPeriod + 1ns, true}, {5s, true}};
    for (const Case& c : cases) {
        pacer.restart(start);
        pacer.advance();
        const auto count = pacer.count();
        const auto now = pacer.nextDue() + c.late;
        pacer.wakeForNextBeat(now);
        EXPECT_EQ(pacer.count() != count, c.countsAnew) << c.late.count();
        EXPECT_EQ(pacer.nextDue(), c.countsAnew ? now + systemTickPeriod : start + 2 * systemTickPeriod)
            << c.late.count();
        EXPECT_TRUE(pacer.isWaiting());
        pacer.stop();
    }
}

TEST_F(PacerTest, APacerNeverStartedHasABeatLongDueAndAPeriodOfItsOwn)
{
    EXPECT_LT(pacer.nextDue(), start - 1h);
    pacer.setPeriod(100ms);
    pacer.restart(start);
    EXPECT_EQ(pacer.nextDue(), start + 100ms);
    EXPECT_FALSE(pacer.isWaiting());
    pacer.wakeAt(start + 100ms, start);
    EXPECT_TRUE(pacer.isWaiting());
    pacer.stop();
    EXPECT_FALSE(pacer.isWaiting());
}

TEST_F(PacerTest, SkippingToATimeMakesTheFirstBeatAtOrAfterItTheNextOnTheSameGrid)
{
    struct Case {
        std::chrono::nanoseconds to;  // from the start
        int nextBeat;                 // the beat due afterwards, counted from the start
    };
    // Already due beats stay as they are; a time between beats goes to the one after; a time on a beat
    // is that beat.
    const Case cases[] = {{0ns, 3},   {systemTickPeriod * 3, 3}, {systemTickPeriod * 3 + 1ns, 4},
                          {100ms, 7}, {systemTickPeriod * 7, 7}, {1s, 64}};
    for (const Case& c : cases) {
        pacer.restart(start);
        pacer.advance();
        pacer.advance();
        const auto count = pacer.count();
        pacer.skipTo(start + c.to);
        EXPECT_EQ(pacer.nextDue(), start + systemTickPeriod * c.nextBeat) << c.to.count();
        EXPECT_EQ(pacer.count(), count) << "the same count, not a new start";
    }
}

}  // namespace

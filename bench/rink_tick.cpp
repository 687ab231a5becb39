// Cost of one tick of the table, per kind of tick: a free slide, a wall bounce, a paddle contact
// (the dearest: a square root, an arctangent, a sine and a cosine) and a scoring tick.
#include <benchmark/benchmark.h>

#include "game/rink/Table.h"

namespace {

rink::Table tableWithPuck(float x, float y, float vx, float vy)
{
    rink::Table t;
    t.vars.puckX = x;
    t.vars.puckY = y;
    t.vars.puckVX = vx;
    t.vars.puckVY = vy;
    t.puck = {x, y};
    t.paddle1 = {0, 5400};
    t.vars.paddle1X = 0;
    t.vars.paddle1Y = 5400;
    t.paddle2 = {1560, 240};
    t.vars.paddle2X = 1560;
    t.vars.paddle2Y = 240;
    return t;
}

rink::Table freeSlide()
{
    return tableWithPuck(1500, 4000, 30, -20);
}

rink::Table wallBounce()
{
    return tableWithPuck(-30, 4000, -50, 10);
}

// The player's paddle moves up 150 into a puck falling straight onto it.
rink::Table paddleContact()
{
    rink::Table t = tableWithPuck(1000, 4700, 0, 100);
    t.vars.paddle1X = 1000;
    t.vars.paddle1Y = 5150;
    t.paddle1 = {1000, 5000};
    return t;
}

rink::Table scoringTick()
{
    rink::Table t = tableWithPuck(1500, -30, 0, -50);
    t.vars.goalPending = -1;
    return t;
}

// Each iteration ticks a fresh copy of the scenario, so every tick takes the same path.
void tickOnce(benchmark::State& state, rink::Table (*scenario)())
{
    const rink::Table start = scenario();
    const rink::TickInput in;
    for (auto _ : state) {
        rink::Table t = start;
        benchmark::DoNotOptimize(t);
        rink::TickOutcome out = rink::tick(t, in);
        benchmark::DoNotOptimize(out);
        benchmark::DoNotOptimize(t);
    }
}

// The copy alone, to read the figures above net of it.
void copyOnly(benchmark::State& state)
{
    const rink::Table start = paddleContact();
    for (auto _ : state) {
        rink::Table t = start;
        benchmark::DoNotOptimize(t);
    }
}

}  // namespace

BENCHMARK_CAPTURE(tickOnce, free_slide, freeSlide);
BENCHMARK_CAPTURE(tickOnce, wall_bounce, wallBounce);
BENCHMARK_CAPTURE(tickOnce, paddle_contact, paddleContact);
BENCHMARK_CAPTURE(tickOnce, scoring_tick, scoringTick);
BENCHMARK(copyOnly);

BENCHMARK_MAIN();

// The pacer's arithmetic: beats on a grid from the last start, so that their count per second does not
// drift with the event loop's latency, and the rounding of a wake to the milliseconds Qt's timers take.
#include "toolkit/Pacer.h"

#include <algorithm>

namespace toolkit {

void Pacer::restart(Clock::time_point now)
{
    base = now;
    beats = 0;
    ++counts;
}

void Pacer::skipTo(Clock::time_point time)
{
    if (time <= nextDue())
        return;
    // Whole periods from the start up to the time, rounded up: that beat is the next one due.
    const auto periods = (time - base + beatPeriod - std::chrono::nanoseconds(1)) / beatPeriod;
    beats = std::max(beats, static_cast<long long>(periods) - 1);
}

void Pacer::wakeForNextBeat(Clock::time_point now)
{
    if (now > nextDue() + beatPeriod)
        restart(now);
    const auto wait =
        std::chrono::duration_cast<std::chrono::milliseconds>(nextDue() - now + std::chrono::microseconds(500));
    timer.start(std::max<long long>(0, wait.count()));
}

void Pacer::wakeAt(Clock::time_point due, Clock::time_point now)
{
    timer.start(std::max(std::chrono::milliseconds(0), std::chrono::ceil<std::chrono::milliseconds>(due - now)));
}

}  // namespace toolkit

// The deadline as the clock's count, atomic: the threads that wait at exit read it where they wait.
#include "player/engine/ClosingTime.h"

#include <algorithm>
#include <atomic>

namespace tunebox::closing {
namespace {

constexpr Clock::rep none = Clock::duration::max().count();
std::atomic<Clock::rep> deadline{none};

}  // namespace

void start(Clock::duration span)
{
    deadline.store((Clock::now() + span).time_since_epoch().count());
}

Clock::time_point waitUntil(Clock::duration own)
{
    const Clock::time_point mine = Clock::now() + own;
    const Clock::rep set = deadline.load();
    return set == none ? mine : std::min(mine, Clock::time_point(Clock::duration(set)));
}

}  // namespace tunebox::closing

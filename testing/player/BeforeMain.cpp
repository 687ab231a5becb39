// What every program built on tunebox_player has set up before its main: timers that step by hand when
// TOOLKIT_MANUAL_TIMERS=1, and a window that waits for each open as long as a test's bound. Nothing
// calls into this file; the target carries it as an object file of its own, so that it is always
// linked.
#include "testing/player/PlayerProbe.h"
#include "testing/toolkit/ManualTimers.h"

namespace {

const bool setUp = [] {
    toolkit::stepTimersByHandIfAsked();
    // A local file answers the shipped window within its wait, but not always a machine that runs the
    // tests under ThreadSanitizer on two busy cores: what a caller is told of a file that answers is
    // checked as it answers. A test of a file that does not answer sets the shipped wait.
    tunebox::PlayerProbe::setAnswerWait(std::chrono::seconds(10));
    return true;
}();

}  // namespace

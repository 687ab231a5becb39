// What every program built on tunebox_player has set up before its main: timers that step by hand when
// TOOLKIT_MANUAL_TIMERS=1. Nothing calls into this file; the target carries it as an object file of its
// own, so that it is always linked.
#include "testing/toolkit/ManualTimers.h"

namespace {

const bool setUp = [] {
    toolkit::stepTimersByHandIfAsked();
    return true;
}();

}  // namespace

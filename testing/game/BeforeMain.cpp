// What every program built on rinkulo_game has set up before its main: timers that step by hand when
// TOOLKIT_MANUAL_TIMERS=1, and toolkit::observeCues() reaching the game's cue routine. Nothing calls
// into this file; the target carries it as an object file of its own, so that it is always linked.
#include "game/Module1.h"
#include "testing/toolkit/CueObserver.h"
#include "testing/toolkit/ManualTimers.h"

namespace {

const bool setUp = [] {
    toolkit::stepTimersByHandIfAsked();
    toolkit::routeCueObservers(&rinkulo::setCueObserver);
    return true;
}();

}  // namespace

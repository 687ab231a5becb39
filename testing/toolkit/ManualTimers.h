#pragma once
// Timers that a test steps by hand: with TOOLKIT_MANUAL_TIMERS=1 in the environment no timer fires by
// itself, and a test runs each tick with FormTimer::fire().

namespace toolkit {

// From now on a timer that would start ticking stays still while TOOLKIT_MANUAL_TIMERS=1 is in the
// environment, read when the first timer starts (so a main may still set it before its first form).
// Every program built on rinkulo_game or tunebox_player does this before main; a test program of the
// toolkit alone calls it itself.
void stepTimersByHandIfAsked();

}  // namespace toolkit

// Timers that a test steps by hand: with TOOLKIT_MANUAL_TIMERS=1 in the environment no timer fires by
// itself, and a test runs each tick with FormTimer::fire(). Only programs linked with the testing
// library read the variable; the shipped programs' timers always run.
#include "toolkit/Timer.h"

#include <QByteArray>

bool toolkit::timersStepByHand()
{
    static const bool byHand = qgetenv("TOOLKIT_MANUAL_TIMERS") == "1";
    return byHand;
}

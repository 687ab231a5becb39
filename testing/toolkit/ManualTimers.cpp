// Timers stepped by hand when the environment asks for it: the toolkit's timers are given a question
// that reads TOOLKIT_MANUAL_TIMERS once, the first time a timer asks.
#include "testing/toolkit/ManualTimers.h"

#include "toolkit/Timer.h"

#include <QByteArray>

namespace toolkit {
namespace {

bool askedInEnvironment()
{
    static const bool byHand = qgetenv("TOOLKIT_MANUAL_TIMERS") == "1";
    return byHand;
}

}  // namespace

void stepTimersByHandIfAsked()
{
    FormTimer::stepByHandWhen(&askedInEnvironment);
}

}  // namespace toolkit

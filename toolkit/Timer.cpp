// A form timer's states: enabled, resting or stepped by hand, and its ticks on the pacer.
#include "toolkit/Timer.h"

namespace toolkit {

FormTimer::FormTimer(QObject* parent) : QObject(parent)
{
}

void FormTimer::setInterval(int ms)
{
    if (ms == intervalMs)
        return;
    intervalMs = ms;
    restart();
}

void FormTimer::setEnabled(bool on)
{
    if (on == enabled)
        return;
    enabled = on;
    restart();
}

void FormTimer::fire()
{
    if (enabled && intervalMs > 0)
        emit Timer();
}

void FormTimer::rest()
{
    resting = true;
    ticks.stop();
}

void FormTimer::wake()
{
    if (!resting)
        return;
    resting = false;
    restart();
}

std::chrono::nanoseconds FormTimer::period() const
{
    const std::chrono::nanoseconds asked = std::chrono::milliseconds(intervalMs);
    return asked < systemTickPeriod ? systemTickPeriod : asked;
}

void FormTimer::restart()
{
    ticks.stop();
    ticks.setPeriod(period());
    if (!enabled || resting || intervalMs <= 0 || (timersStepByHand && timersStepByHand()))
        return;
    ticks.restart();
    ticks.wakeForNextBeat();
}

void FormTimer::onTimeout()
{
    ticks.advance();
    const auto count = ticks.count();
    fire();
    // The handler may have stopped or restarted the timer; only go on with the count it left running.
    if (enabled && !resting && ticks.count() == count && !ticks.isWaiting())
        ticks.wakeForNextBeat();
}

}  // namespace toolkit

// Timer pacing against the steady clock.
#include "toolkit/Timer.h"

namespace toolkit {

using std::chrono::steady_clock;

FormTimer::FormTimer(QObject* parent) : QObject(parent)
{
    clock.setSingleShot(true);
    clock.setTimerType(Qt::PreciseTimer);
    connect(&clock, &QTimer::timeout, this, &FormTimer::onTimeout);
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
    clock.stop();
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
    clock.stop();
    if (!enabled || resting || intervalMs <= 0 || (timersStepByHand && timersStepByHand()))
        return;
    base = steady_clock::now();
    ticksSinceBase = 0;
    scheduleNext();
}

void FormTimer::scheduleNext()
{
    const auto now = steady_clock::now();
    auto due = base + period() * (ticksSinceBase + 1);
    if (now > due + period()) {
        // Far behind (a long handler, a suspended machine): start a new count rather than burst.
        base = now;
        ticksSinceBase = 0;
        due = base + period();
    }
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(due - now + std::chrono::microseconds(500));
    clock.start(std::max<long long>(0, wait.count()));
}

void FormTimer::onTimeout()
{
    ++ticksSinceBase;
    const auto generation = base;
    fire();
    // The handler may have stopped or restarted the timer; only go on with the count it left running.
    if (enabled && !resting && base == generation && !clock.isActive())
        scheduleNext();
}

}  // namespace toolkit

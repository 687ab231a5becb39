// A form timer's states: enabled, resting or stepped by hand, and its ticks on the pacer.
#include "toolkit/Timer.h"

namespace toolkit {
namespace {

// Asked whenever a timer would start ticking; none in the programs.
bool (*stepByHandQuestion)() = nullptr;

bool steppedByHand()
{
    return stepByHandQuestion && stepByHandQuestion();
}

}  // namespace

void FormTimer::stepByHandWhen(bool (*question)())
{
    stepByHandQuestion = question;
}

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

void FormTimer::restFor(std::chrono::nanoseconds delay)
{
    rest();
    if (!enabled || intervalMs <= 0 || steppedByHand())
        return;
    const auto now = Pacer::Clock::now();
    // Never started, or far behind: the ticks count anew from now, as after a stall.
    if (now > ticks.nextDue() + ticks.period())
        ticks.restart(now);
    ticks.skipTo(now + delay);
    ticks.wakeForNextBeat(now);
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
    if (!enabled || resting || intervalMs <= 0 || steppedByHand())
        return;
    ticks.restart();
    ticks.wakeForNextBeat();
}

void FormTimer::onTimeout()
{
    // Only a wake asked for by restFor() comes while resting: the rest is over.
    resting = false;
    ticks.advance();
    const auto count = ticks.count();
    fire();
    // The handler may have stopped or restarted the timer; only go on with the count it left running.
    if (enabled && !resting && ticks.count() == count && !ticks.isWaiting())
        ticks.wakeForNextBeat();
}

}  // namespace toolkit

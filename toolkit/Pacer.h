#pragma once
// The toolkit's one pacer: beats a period apart, counted on the steady clock from a start, and the
// single-shot precise Qt timer that wakes the window thread for one of them. Every form timer ticks on
// one and every picture box holds its frames to one, so a tick and a frame keep the same clock.

#include <QTimer>
#include <chrono>

namespace toolkit {

// The system timer rate. The game's speeds are per tick, so this constant is the game's pace.
inline constexpr double systemTickHz = 64.0;
inline constexpr std::chrono::nanoseconds systemTickPeriod{15'625'000};

class Pacer {
public:
    using Clock = std::chrono::steady_clock;

    // Calls the receiver's onDue on the window thread each time a wake the pacer was asked for comes.
    template <class Receiver>
    Pacer(Receiver* receiver, void (Receiver::*onDue)(), std::chrono::nanoseconds period = systemTickPeriod)
        : beatPeriod(period)
    {
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, receiver, onDue);
    }

    std::chrono::nanoseconds period() const { return beatPeriod; }
    void setPeriod(std::chrono::nanoseconds period) { beatPeriod = period; }

    // Counts anew from now: the next beat is due one period later. Before the first start, a beat is
    // long due.
    void restart(Clock::time_point now = Clock::now());
    // The beat that was due has come; the next is due one period after it, wherever the clock is.
    void advance() { ++beats; }
    // Passes over the beats before the time without waking for them: the next beat due is the first at
    // or after it, on the same grid.
    void skipTo(Clock::time_point time);
    Clock::time_point nextDue() const { return base + beatPeriod * (beats + 1); }
    // Which count is running: it changes at every start, a start after a stall included.
    unsigned long long count() const { return counts; }

    // Wakes at the next beat (to the nearest millisecond, as Qt's timers go). Far behind (a long
    // handler, a suspended machine), it counts anew from now rather than burst the beats it missed.
    void wakeForNextBeat(Clock::time_point now = Clock::now());
    // Wakes once the clock has passed the time, to the millisecond above it.
    void wakeAt(Clock::time_point due, Clock::time_point now = Clock::now());
    void stop() { timer.stop(); }
    bool isWaiting() const { return timer.isActive(); }

private:
    QTimer timer;
    std::chrono::nanoseconds beatPeriod;
    Clock::time_point base = Clock::time_point::min();
    long long beats = 0;
    unsigned long long counts = 0;
};

}  // namespace toolkit

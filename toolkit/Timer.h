#pragma once
// A form's timer. Every short interval fires at the system timer rate, 64 ticks a second, scheduled
// from a steady clock so that the count per second does not drift with the event loop's latency.

#include <QObject>
#include <QTimer>
#include <chrono>

namespace toolkit {

// The system timer rate. The game's speeds are per tick, so this constant is the game's pace.
inline constexpr double systemTickHz = 64.0;
inline constexpr std::chrono::nanoseconds systemTickPeriod{15'625'000};

// True when timers must never fire by themselves, a test stepping them with fire(). Defined by the
// testing library; the shipped programs leave it undefined, and their timers always run.
[[gnu::weak, gnu::visibility("hidden")]] bool timersStepByHand();

class FormTimer : public QObject {
    Q_OBJECT
    Q_PROPERTY(int Interval READ interval WRITE setInterval)
    Q_PROPERTY(bool Enabled READ isEnabled WRITE setEnabled)

public:
    explicit FormTimer(QObject* parent = nullptr);

    int interval() const { return intervalMs; }
    void setInterval(int ms);
    bool isEnabled() const { return enabled; }
    void setEnabled(bool on);

    // Runs the Timer event once if the timer is enabled (tests step timers with it).
    Q_INVOKABLE void fire();

    // For a timer whose ticks would find nothing changed: it stops ticking, keeping its Enabled and
    // Interval, until wake(), when it ticks again as an enabled timer does.
    void rest();
    void wake();
    bool isResting() const { return resting; }

signals:
    void Timer();

private:
    void restart();
    void scheduleNext();
    void onTimeout();
    std::chrono::nanoseconds period() const;

    int intervalMs = 0;
    bool enabled = false;
    bool resting = false;
    QTimer clock;
    std::chrono::steady_clock::time_point base;
    long long ticksSinceBase = 0;
};

}  // namespace toolkit

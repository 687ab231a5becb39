#pragma once
// A form's timer: its Interval and Enabled, and its Timer event. Every short interval fires at the
// system timer rate, 64 ticks a second; the ticks are paced by the toolkit's pacer, on the steady clock.

#include "toolkit/Pacer.h"

#include <QObject>
#include <chrono>

namespace toolkit {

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
    // Rests as rest() does, and wakes by itself at the first tick once `delay` has passed (or at
    // wake(), if that comes first): for a timer that knows when its ticks will next find something.
    void restFor(std::chrono::nanoseconds delay);
    bool isResting() const { return resting; }

signals:
    void Timer();

private:
    void restart();
    void onTimeout();
    std::chrono::nanoseconds period() const;

    int intervalMs = 0;
    bool enabled = false;
    bool resting = false;
    Pacer ticks{this, &FormTimer::onTimeout};
};

}  // namespace toolkit

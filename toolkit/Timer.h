#pragma once
// A form's timer: its Interval and Enabled, and its Timer event. Every short interval fires at the
// system timer rate, 64 ticks a second; the ticks are paced by the toolkit's pacer, on the steady clock.

#include "toolkit/Pacer.h"

#include <QObject>
#include <chrono>

namespace toolkit {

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

    // From now on every timer asks `question` whenever it would start ticking, and stays still, to be
    // stepped with fire(), while the answer is true; null (the programs' own setting) lets every timer
    // run. Called before the first timer starts; the testing library's question reads the environment.
    static void stepByHandWhen(bool (*question)());

    // For a timer whose ticks would find nothing changed: it stops ticking, keeping its Enabled and
    // Interval, until wake(), when it ticks again as an enabled timer does.
    void rest();
    void wake();
    // Rests as rest() does, and wakes by itself at the first tick once `delay` has passed (or at
    // wake(), if that comes first): for a timer that knows when its ticks will next find something.
    void restFor(std::chrono::nanoseconds delay);
    // Whether the timer rests: a picture box framed by its ticks draws on its own meanwhile.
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

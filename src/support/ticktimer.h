// The game's tick timer: one handler on the UI thread at a fixed interval, toolkit style.
#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

// Timing contract:
// - while enabled, OnTimer runs on the UI thread once per interval, counted from the moment
//   the timer was last enabled or its interval last changed; ticks never overlap (a tick that
//   is still running delays the next) and missed ticks are not made up;
// - setEnabled(true) on a disabled timer and setInterval(ms) with a new value restart the
//   countdown from that moment; setting the value it already has changes nothing;
// - while disabled nothing runs and no system timer is armed (no CPU between games).
// Uses Qt's precise timer: a 600 ms tick comes within about 1 ms of its time.
class TickTimer : public QObject {
    Q_OBJECT

public:
    explicit TickTimer(int intervalMs, QObject* parent = nullptr);

    bool enabled() const { return m_enabled; }
    int interval() const { return m_interval; }
    // The countdown to the next tick, in ms; -1 while disabled (no system timer armed).
    int remainingTime() const { return m_timer.remainingTime(); }
    void setEnabled(bool on);
    void setInterval(int ms);

    std::function<void()> OnTimer;

private:
    void fire();
    void arm();

    QTimer m_timer;
    bool m_enabled = false;
    int m_interval;
};

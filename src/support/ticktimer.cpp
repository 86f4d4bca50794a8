// The tick timer on top of a precise Qt timer, with the toolkit's enable and interval rules.
#include "support/ticktimer.h"

TickTimer::TickTimer(int intervalMs, QObject* parent)
    : QObject(parent), m_timer(this), m_interval(intervalMs) {
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setSingleShot(false);
    connect(&m_timer, &QTimer::timeout, this, &TickTimer::fire);
}

void TickTimer::setEnabled(bool on) {
    if (on == m_enabled)
        return;
    m_enabled = on;
    if (on)
        arm();
    else
        m_timer.stop();
}

void TickTimer::setInterval(int ms) {
    if (ms == m_interval)
        return;
    m_interval = ms;
    if (m_enabled)
        arm();
}

void TickTimer::arm() {
    m_timer.start(m_interval > 0 ? m_interval : 1);
}

void TickTimer::fire() {
    if (m_enabled && OnTimer)
        OnTimer();
}

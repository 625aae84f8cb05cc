/*
 * Puts a WallClockAlarm on the event loop: setting and cancelling act on the alarm alone, and its
 * descriptor turning readable leads through the notifier to take, which emits fired.
 */
#include "wallclocktimer.h"

WallClockTimer::WallClockTimer(QObject *parent)
    : QObject(parent), m_notifier(m_alarm.descriptor(), QSocketNotifier::Read)
{
    m_notifier.setEnabled(m_alarm.isValid());
    connect(&m_notifier, &QSocketNotifier::activated, this, &WallClockTimer::take);
}

void WallClockTimer::setFor(std::int64_t moment, std::chrono::system_clock::time_point now)
{
    m_alarm.setFor(moment, now);
}

void WallClockTimer::setFor(std::chrono::system_clock::time_point moment,
                            std::chrono::system_clock::time_point now)
{
    m_alarm.setFor(moment, now);
}

void WallClockTimer::cancel()
{
    m_alarm.cancel();
}

void WallClockTimer::take()
{
    // Taken before the signal, so a slot may already set the next moment.
    m_alarm.take();
    Q_EMIT fired();
}

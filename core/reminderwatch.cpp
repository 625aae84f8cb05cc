#include "reminderwatch.h"

#include "clockevents.h"

#include <chrono>

ReminderWatch::ReminderWatch(const ClockEvents &clockEvents, Clock::Now now, QObject *parent)
    : QObject(parent), m_now(std::move(now)),
      m_alarmNotifier(m_alarm.descriptor(), QSocketNotifier::Read)
{
    m_alarmNotifier.setEnabled(m_alarm.isValid());
    connect(&m_alarmNotifier, &QSocketNotifier::activated, this, &ReminderWatch::takeAlarm);
    connect(&clockEvents, &ClockEvents::changed, this, &ReminderWatch::reload);
}

void ReminderWatch::reload()
{
    const QList<Reminders::Stored> pending = Reminders::read(&m_named);
    const auto now = m_now();
    const std::int64_t nowMilliseconds = Clock::millisecondsOf(now);
    for (const Reminders::Firing &firing : Reminders::dueAt(pending, nowMilliseconds)) {
        // Handed on before it is removed: a program killed in between shows
        // it again at its next start rather than never.
        Q_EMIT fired(firing);
        Reminders::remove(firing.stored);
    }
    if (const auto next = Reminders::nextWake(pending, nowMilliseconds))
        m_alarm.setFor(*next, now);
}

void ReminderWatch::takeAlarm()
{
    m_alarm.take();
    reload();
}

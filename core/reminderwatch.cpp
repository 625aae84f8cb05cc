/*
 * Runs one repeated pass: read the store, emit what is due, remove it and set the alarm for the
 * next moment. The alarm and a clock change both start that pass. Reminders emitted but not
 * removed are remembered, and later passes filter them out.
 */
#include "reminderwatch.h"

#include "clockevents.h"
#include "settingsstore.h"

#include <chrono>

ReminderWatch::ReminderWatch(const ClockEvents &clockEvents, Clock::Now now, QObject *parent)
    : QObject(parent), m_now(std::move(now))
{
    connect(&m_alarm, &WallClockTimer::fired, this, &ReminderWatch::reload);
    connect(&clockEvents, &ClockEvents::changed, this, &ReminderWatch::reload);
}

void ReminderWatch::reload()
{
    QList<Reminders::Stored> pending = Reminders::read(&m_named);
    // Dropped before both dueAt and nextWake, so a reminder stuck in the store neither fires again
    // nor sets the alarm.
    pending.removeIf([this](const Reminders::Stored &stored) { return firedBefore(stored); });
    // One reading serves the whole pass, so no moment can slip between the due check and the next
    // wait.
    const auto now = m_now();
    const std::int64_t nowMilliseconds = Clock::millisecondsOf(now);
    const QList<Reminders::Firing> due = Reminders::dueAt(pending, nowMilliseconds);
    // Handed on before they are removed: a program killed in between shows
    // them again at its next start rather than never.
    const Reminders::FiringBatch batch = Reminders::batchOf(due);
    for (const Reminders::Firing &firing : batch.each)
        Q_EMIT fired(firing);
    if (!batch.together.isEmpty())
        Q_EMIT firedTogether(batch.together);
    removeFired(due);
    if (const auto next = Reminders::nextWake(pending, nowMilliseconds))
        m_alarm.setFor(*next, now);
}

bool ReminderWatch::firedBefore(const Reminders::Stored &stored) const
{
    const auto fired = m_firedUnremoved.constFind(stored.key);
    // The content must match too: a changed reminder under the same key still fires.
    return fired != m_firedUnremoved.cend() && fired.value() == stored.reminder;
}

void ReminderWatch::removeFired(const QList<Reminders::Firing> &due)
{
    QList<Reminders::Stored> fired;
    fired.reserve(due.size());
    for (const Reminders::Firing &firing : due)
        fired.append(firing.stored);
    if (Reminders::removeAll(fired))
        return;
    // Tested before the inserts below, so only the first failure warns.
    if (m_firedUnremoved.isEmpty())
        qWarning("tempelo: the reminders that fired stay in %s, which cannot be written; this "
                 "Tempelo fires them no more, its next start again.",
                 qPrintable(SettingsStore::fileName()));
    for (const Reminders::Stored &stored : std::as_const(fired))
        m_firedUnremoved.insert(stored.key, stored.reminder);
}

// The running program's wait for its reminders: it sleeps on a WallClockTimer
// until the next one's moment, waking for nothing else, and works the wait
// out afresh after a clock set or a wake from sleep (ClockEvents) and when
// told that the store has changed. The reminders due are handed on once,
// the latest few each and the others together (Reminders::batchOf), and
// then removed from the store in one write; one whose moment passed while
// nothing ran, or while the machine slept, comes with the beats it was
// missed by. Where the store cannot be written, those that fired stay in
// it, and this run fires none of them again.
#pragma once

#include "clock.h"
#include "reminders.h"
#include "wallclocktimer.h"

#include <QHash>
#include <QObject>

class ClockEvents;

class ReminderWatch : public QObject
{
    Q_OBJECT

public:
    ReminderWatch(const ClockEvents &clockEvents, Clock::Now now, QObject *parent = nullptr);

    // Reads the store afresh, hands on what is due and sets the wait for the
    // next one: at the start, and whenever a reminder has been added.
    void reload();

Q_SIGNALS:
    // A reminder's moment has come; it is already on its way out of the
    // store.
    void fired(const Reminders::Firing &firing);
    // Those due at the same time beyond the few fired each, earlier than
    // those, to be told of in one.
    void firedTogether(const QList<Reminders::Firing> &together);

private:
    bool firedBefore(const Reminders::Stored &stored) const;
    void removeFired(const QList<Reminders::Firing> &due);

    Clock::Now m_now;
    // The store's entries that cannot be read, each named once a run.
    QSet<QString> m_named;
    // Those fired in this run that the store still holds, as it could not
    // be written: by their key, with what they said.
    QHash<QString, Reminders::Reminder> m_firedUnremoved;
    WallClockTimer m_alarm;
};

/*
 * Merges two readable descriptors into one changed signal: a set of the clock is passed on at
 * once, while a time-zone change first waits on a timer until the watch has reloaded the rules.
 */
#include "clockevents.h"

ClockEvents::ClockEvents(QObject *parent)
    : QObject(parent), m_clockSetNotifier(m_clockSet.descriptor(), QSocketNotifier::Read),
      m_timeZoneNotifier(m_timeZone.descriptor(), QSocketNotifier::Read)
{
    m_clockSetNotifier.setEnabled(m_clockSet.isValid());
    m_timeZoneNotifier.setEnabled(m_timeZone.descriptor() >= 0);
    m_quiet.setSingleShot(true);
    m_quiet.setTimerType(Qt::PreciseTimer);
    connect(&m_clockSetNotifier, &QSocketNotifier::activated, this, &ClockEvents::takeClockSet);
    connect(&m_timeZoneNotifier, &QSocketNotifier::activated, this,
            &ClockEvents::takeTimeZoneChanges);
    connect(&m_quiet, &QTimer::timeout, this, &ClockEvents::reloadTimeZoneWhenQuiet);
}

void ClockEvents::takeClockSet()
{
    // Untaken, the descriptor would stay readable and the notifier would fire again and again.
    m_clockSet.take();
    Q_EMIT changed();
}

void ClockEvents::takeTimeZoneChanges()
{
    m_timeZone.takeChanges();
    waitUntilQuiet();
}

void ClockEvents::waitUntilQuiet()
{
    // A negative wait starts no timer; a further change restarts one already running.
    if (const int wait = m_timeZone.millisecondsUntilReload(); wait >= 0)
        m_quiet.start(wait);
}

void ClockEvents::reloadTimeZoneWhenQuiet()
{
    if (m_timeZone.reloadWhenQuiet())
        Q_EMIT changed();
    else
        waitUntilQuiet();
}

/*
 * Keeps one pending moment, m_next, and one alarm set for it; when the alarm fires, the chime is
 * shown if its moment is due and recent, and the next wait is worked out. Changes of the clock,
 * the basis and the chime setting all lead to setWait(), which starts afresh from the current
 * time, so their order does not matter.
 */
#include "hundredchime.h"

#include "chime.h"
#include "clockevents.h"
#include "currentbasis.h"
#include "currentchime.h"
#include "currentlocation.h"
#include "reminders.h"
#include "timetext.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <utility>

HundredChime::HundredChime(const CurrentLocation &location, const CurrentBasis &basis,
                           CurrentChime &chime, const ClockEvents &clockEvents, Clock::Now now,
                           DesktopNotifications &notifications, QObject *parent)
    : QObject(parent), m_location(location), m_basis(basis), m_now(std::move(now)),
      m_notifications(notifications), m_chime(chime)
{
    connect(&m_alarm, &WallClockTimer::fired, this, &HundredChime::chime);
    connect(&clockEvents, &ClockEvents::changed, this, &HundredChime::setWait);
    connect(&m_basis, &CurrentBasis::basisChanged, this, &HundredChime::setWait);
    connect(&m_chime, &CurrentChime::chimeChanged, this, &HundredChime::setWait);
    reload();
}

void HundredChime::reload()
{
    // Restored first, because setWait() decides by isOn().
    m_chime.restore();
    setWait();
}

void HundredChime::setWait()
{
    if (!m_chime.isOn()) {
        // An alarm already set fires once more and finds the chime off.
        m_next.reset();
        return;
    }
    const auto now = m_now();
    m_next = Chime::nextMoment(Clock::millisecondsOf(now), m_basis.basis());
    m_alarm.setFor(*m_next, now);
}

void HundredChime::chime()
{
    // Empty when the chime was switched off after the alarm was set.
    if (!m_next)
        return;
    const std::int64_t now = Clock::millisecondsOf(m_now());
    // The clock may have been set back: with m_next at 10000 and now at 9000, nothing shows and
    // the wait is set again.
    if (now < *m_next) {
        setWait();
        return;
    }
    // A hundred the machine slept through is not chimed late.
    if (now - *m_next <= Reminders::onTimeMargin) {
        // The text is made from the planned moment, not from now, so a slightly late chime still
        // names its own hundred.
        const QString localTime = TimeText::localMinutes(*m_next);
        ShownNotification *shown =
            m_notifications.show(Chime::summary(*m_next, m_basis.basis()),
                                 Reminders::body(localTime, m_location.city(), std::nullopt),
                                 DesktopNotifications::Kind::Chime);
        // A chime is no reminder: without a service it passes, said once.
        connect(shown, &ShownNotification::failed, this, [this](const QString &why) {
            if (!std::exchange(m_saidNoService, true))
                std::fprintf(stderr, "tempelo: no notification service for the chime: %s\n",
                             qPrintable(why));
        });
    }
    // Comes last, since it overwrites m_next, which the text above is made from. It also runs when
    // the chime was too late to show; otherwise the chimes would stop there.
    setWait();
}

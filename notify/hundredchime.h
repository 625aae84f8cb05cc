// The chime of the hundred beats in the Tempelo that fires the reminders:
// while the user has it on (the tray's "Chime every hundred beats"), a
// notification at each whole hundred of the count the world shares on the
// run's basis, "@800" over "20:00 in Berlin", with Dismiss alone. It sleeps
// on a WallClockTimer until the next hundred, as the reminders do, and works
// the wait out afresh after a clock set or a wake from sleep, a change of
// the basis, and when told the store has changed; while it is off it sets
// no alarm and never wakes.
#pragma once

#include "clock.h"
#include "desktopnotifications.h"
#include "wallclocktimer.h"

#include <QObject>

#include <cstdint>
#include <optional>

class ClockEvents;
class CurrentBasis;
class CurrentChime;
class CurrentLocation;

class HundredChime : public QObject
{
    Q_OBJECT

public:
    // Through the run's notifications, which the reminders share.
    HundredChime(const CurrentLocation &location, const CurrentBasis &basis, CurrentChime &chime,
                 const ClockEvents &clockEvents, Clock::Now now,
                 DesktopNotifications &notifications, QObject *parent = nullptr);

    // Restores whether the chime is on (another Tempelo may have changed it)
    // and sets or stops the wait: at the start, and whenever the store is
    // known to have changed.
    void reload();

    // The moment of the next chime, in milliseconds since the epoch; nothing
    // while it is off.
    std::optional<std::int64_t> nextChime() const { return m_next; }

private:
    void setWait();
    void chime();

    const CurrentLocation &m_location;
    const CurrentBasis &m_basis;
    Clock::Now m_now;
    DesktopNotifications &m_notifications;
    CurrentChime &m_chime;
    // Whether the one line on standard error has said there is no service.
    bool m_saidNoService = false;
    std::optional<std::int64_t> m_next;
    WallClockTimer m_alarm;
};

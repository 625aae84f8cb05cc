// A reminder that has fired, shown to the user as the desktop's
// notification ("@750 Standup", "20:00 in Berlin"), with its answers taken:
// "In 10 beats" sets it again, also when clicked on one an earlier run
// left on the screen (the store keeps those shown). Where no notification service takes it, it
// is handed on for the window to show, so that no reminder passes unseen.
#pragma once

#include "clock.h"
#include "desktopnotifications.h"
#include "reminders.h"

#include <QObject>

#include <optional>

class CurrentLocation;

class ReminderNotifier : public QObject
{
    Q_OBJECT

public:
    // Through the run's notifications, which the chime shares, the body
    // naming the location's city and the time its clock shows at the
    // moment.
    ReminderNotifier(const CurrentLocation &location, Clock::Now now,
                     DesktopNotifications &notifications, QObject *parent = nullptr);

    void showReminder(const Reminders::Firing &firing);
    // Those fired together, in one notification with Dismiss alone.
    void showTogether(const QList<Reminders::Firing> &together);
    // "In 10 beats", on whichever showed the reminder.
    void snooze(const Reminders::Reminder &reminder);

Q_SIGNALS:
    // "In 10 beats" has put a reminder into the store.
    void reminderAdded();
    // No notification service took it: the window shows it instead, with
    // In 10 beats where it is one reminder. One line on standard error has
    // said why.
    void unseen(const QString &summary, const QString &body,
                const std::optional<Reminders::Reminder> &reminder);

private:
    // Takes the answer or the failure of a notification that shows the
    // reminder, or those told of together where there is none.
    void follow(ShownNotification &notification, const QString &summary, const QString &body,
                const std::optional<Reminders::Reminder> &reminder);
    void takeEarlierAnswer(uint serviceId, DesktopNotifications::Answer answer);
    void showUnseen(const QString &summary, const QString &body,
                    const std::optional<Reminders::Reminder> &reminder, const QString &why);

    const CurrentLocation &m_location;
    Clock::Now m_now;
    DesktopNotifications &m_notifications;
};

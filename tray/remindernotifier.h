// A reminder that has fired, shown to the user as the desktop's
// notification ("@750 Standup", "20:00 in Berlin"), with its answers taken:
// "In 10 beats" sets it again. Where no notification service takes it, it
// is handed on for the window to show, so that no reminder passes unseen.
#pragma once

#include "clock.h"
#include "desktopnotifications.h"
#include "reminders.h"

#include <QHash>
#include <QObject>

class CurrentLocation;

class ReminderNotifier : public QObject
{
    Q_OBJECT

public:
    // On the session bus, the body naming the location's city and the time
    // its clock shows at the moment.
    ReminderNotifier(const CurrentLocation &location, Clock::Now now, QObject *parent = nullptr);
    // The same on the bus given.
    ReminderNotifier(const CurrentLocation &location, Clock::Now now, const QDBusConnection &bus,
                     QObject *parent = nullptr);

    void showReminder(const Reminders::Firing &firing);

Q_SIGNALS:
    // "In 10 beats" has put a reminder into the store.
    void reminderAdded();
    // No notification service took it: the window shows it instead. One
    // line on standard error has said why.
    void unseen(const QString &summary, const QString &body);

private:
    void takeAnswer(quint64 notification, DesktopNotifications::Answer answer);
    void showUnseen(quint64 notification, const QString &why);

    const CurrentLocation &m_location;
    Clock::Now m_now;
    DesktopNotifications m_notifications;
    // Those on the screen, by their notification's number, with the texts
    // a fallback shows.
    struct Shown
    {
        Reminders::Reminder reminder;
        QString body;
    };
    QHash<quint64, Shown> m_shown;
};

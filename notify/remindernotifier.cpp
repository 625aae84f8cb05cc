#include "remindernotifier.h"

#include "currentlocation.h"
#include "showntext.h"
#include "timetext.h"

#include <QDBusConnection>

using namespace Qt::StringLiterals;

ReminderNotifier::ReminderNotifier(const CurrentLocation &location, Clock::Now now, QObject *parent)
    : ReminderNotifier(location, std::move(now), QDBusConnection::sessionBus(), parent)
{
}

ReminderNotifier::ReminderNotifier(const CurrentLocation &location, Clock::Now now,
                                   const QDBusConnection &bus, QObject *parent)
    : QObject(parent), m_location(location), m_now(std::move(now)), m_notifications(bus)
{
    connect(&m_notifications, &DesktopNotifications::shown, this, &ReminderNotifier::keepShown);
    connect(&m_notifications, &DesktopNotifications::answered, this, &ReminderNotifier::takeAnswer);
    connect(&m_notifications, &DesktopNotifications::answeredUnknown, this,
            &ReminderNotifier::takeEarlierAnswer);
    connect(&m_notifications, &DesktopNotifications::failed, this, &ReminderNotifier::showUnseen);
}

void ReminderNotifier::showReminder(const Reminders::Firing &firing)
{
    const Reminders::Reminder &reminder = firing.stored.reminder;
    // The time the location's clock shows at the moment, as its window does.
    const QString localTime = TimeText::localMinutes(reminder.moment);
    const QString body = Reminders::body(localTime, m_location.city(), firing.missedBeats);
    const QString summary = Reminders::summary(reminder);
    const quint64 notification = m_notifications.show(summary, body);
    m_shown.insert(notification, {reminder, summary, body, std::nullopt});
}

void ReminderNotifier::showTogether(const QList<Reminders::Firing> &together)
{
    const QString summary = Reminders::togetherSummary(together);
    const QString body = Reminders::togetherBody(together);
    const quint64 notification =
        m_notifications.show(summary, body, DesktopNotifications::Kind::Notice);
    m_shown.insert(notification, {std::nullopt, summary, body, std::nullopt});
}

void ReminderNotifier::keepShown(quint64 notification, uint serviceId)
{
    const auto shown = m_shown.find(notification);
    if (shown == m_shown.end())
        return;
    shown->serviceId = serviceId;
    if (shown->reminder)
        Reminders::keepShown(serviceId, *shown->reminder);
}

void ReminderNotifier::takeAnswer(quint64 notification, DesktopNotifications::Answer answer)
{
    const Shown shown = m_shown.take(notification);
    if (shown.serviceId && shown.reminder)
        Reminders::takeShown(*shown.serviceId);
    if (shown.reminder && answer == DesktopNotifications::Answer::Snoozed)
        snooze(*shown.reminder);
}

void ReminderNotifier::takeEarlierAnswer(uint serviceId, DesktopNotifications::Answer answer)
{
    const auto reminder = Reminders::takeShown(serviceId);
    if (reminder && answer == DesktopNotifications::Answer::Snoozed)
        snooze(*reminder);
}

void ReminderNotifier::snooze(const Reminders::Reminder &reminder)
{
    const auto now = Clock::millisecondsOf(m_now());
    if (Reminders::add(Reminders::snoozed(reminder, now)))
        Q_EMIT reminderAdded();
}

void ReminderNotifier::showUnseen(quint64 notification, const QString &why)
{
    const Shown shown = m_shown.take(notification);
    const QString what = shown.reminder ? u"the reminder "_s + shown.summary
                                        : u"the notification \""_s + shown.summary + u'"';
    qWarning("tempelo: no notification service took %s (%s); the window shows it.",
             qPrintable(ShownText::forTerminal(what)), qPrintable(ShownText::forTerminal(why)));
    Q_EMIT unseen(shown.summary, shown.body, shown.reminder);
}

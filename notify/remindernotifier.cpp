/*
 * Shows fired reminders as desktop notifications and acts on how each one ends. The texts are
 * built first, then follow() ties the notification's signals to the reminder store: its service id
 * is kept once it is shown and taken once it is answered, and a snooze adds a new reminder. An
 * answer to a notification of an earlier run comes with its id alone, so the reminder is found
 * again through that same store. A failure hands the same texts on through unseen().
 */
#include "remindernotifier.h"

#include "currentlocation.h"
#include "showntext.h"
#include "timetext.h"

using namespace Qt::StringLiterals;

ReminderNotifier::ReminderNotifier(const CurrentLocation &location, Clock::Now now,
                                   DesktopNotifications &notifications, QObject *parent)
    : QObject(parent), m_location(location), m_now(std::move(now)), m_notifications(notifications)
{
    // An answer to one an earlier run showed may come at any time.
    m_notifications.listen();
    connect(&m_notifications, &DesktopNotifications::answeredUnknown, this,
            &ReminderNotifier::takeEarlierAnswer);
}

void ReminderNotifier::showReminder(const Reminders::Firing &firing)
{
    const Reminders::Reminder &reminder = firing.stored.reminder;
    // The time the location's clock shows at the moment, as its window does.
    const QString localTime = TimeText::localMinutes(reminder.moment);
    const QString body = Reminders::body(localTime, m_location.city(), firing.missedBeats);
    const QString summary = Reminders::summary(reminder);
    follow(*m_notifications.show(summary, body), summary, body, reminder);
}

void ReminderNotifier::showTogether(const QList<Reminders::Firing> &together)
{
    const QString summary = Reminders::togetherSummary(together);
    const QString body = Reminders::togetherBody(together);
    // With no reminder given, follow() connects the failure alone.
    follow(*m_notifications.show(summary, body, DesktopNotifications::Kind::Notice), summary, body,
           std::nullopt);
}

void ReminderNotifier::follow(ShownNotification &notification, const QString &summary,
                              const QString &body,
                              const std::optional<Reminders::Reminder> &reminder)
{
    // Connected before the return below, so that a notice for several reminders also reaches the
    // window when it fails.
    connect(&notification, &ShownNotification::failed, this,
            [this, summary, body, reminder](const QString &why) {
                showUnseen(summary, body, reminder, why);
            });
    // Those told of together have nothing to keep or set again.
    if (!reminder)
        return;
    // The lambda holds its own copy, since the signal can come after the caller's reminder is
    // gone.
    connect(&notification, &ShownNotification::shown, this,
            [again = *reminder](uint serviceId) { Reminders::keepShown(serviceId, again); });
    connect(&notification, &ShownNotification::answered, this,
            [this, &notification, again = *reminder](ShownNotification::Answer answer) {
                // Without an id there is no key to take a stored reminder by; a snooze still works
                // from the captured copy.
                if (const auto serviceId = notification.serviceId())
                    Reminders::takeShown(*serviceId);
                if (answer == ShownNotification::Answer::Snoozed)
                    snooze(again);
            });
}

void ReminderNotifier::takeEarlierAnswer(uint serviceId, DesktopNotifications::Answer answer)
{
    // Taken before the answer is looked at, so a dismissal uses up the entry too. An id the store
    // does not know gives nothing and is ignored.
    const auto reminder = Reminders::takeShown(serviceId);
    if (reminder && answer == DesktopNotifications::Answer::Snoozed)
        snooze(*reminder);
}

void ReminderNotifier::snooze(const Reminders::Reminder &reminder)
{
    const auto now = Clock::millisecondsOf(m_now());
    // Announced only once the store has accepted the reminder, so listeners do not look for one
    // that was not saved.
    if (Reminders::add(Reminders::snoozed(reminder, now)))
        Q_EMIT reminderAdded();
}

void ReminderNotifier::showUnseen(const QString &summary, const QString &body,
                                  const std::optional<Reminders::Reminder> &reminder,
                                  const QString &why)
{
    const QString what =
        reminder ? u"the reminder "_s + summary : u"the notification \""_s + summary + u'"';
    qWarning("tempelo: no notification service took %s (%s); the window shows it.",
             qPrintable(ShownText::forTerminal(what)), qPrintable(ShownText::forTerminal(why)));
    Q_EMIT unseen(summary, body, reminder);
}

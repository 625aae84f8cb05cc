// The desktop's notifications (org.freedesktop.Notifications on the session
// bus), as a reminder shows itself: the program's name and icon, a summary
// and a body, and the two answers "Dismiss" and "In 10 beats" (the chime
// of a hundred beats has Dismiss alone). The routing
// is Qt's, generated from org.freedesktop.Notifications.xml; this class
// keeps which notification is which, and turns the service's signals into
// one answer for each.
#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <memory>
#include <utility>

class OrgFreedesktopNotificationsInterface;
class QDBusConnection;

class DesktopNotifications : public QObject
{
    Q_OBJECT

public:
    // The program's name and icon, as the service shows them beside each.
    static constexpr auto appName = QLatin1StringView("Tempelo");
    static constexpr auto iconName = QLatin1StringView("tempelo");
    // The menu entry the service may take the name and the icon from.
    static constexpr auto desktopEntry = QLatin1StringView("org.brennaforge.tempelo");
    // The actions' keys, each followed on the bus by the label it shows.
    static constexpr auto dismissKey = QLatin1StringView("dismiss");
    static constexpr auto snoozeKey = QLatin1StringView("snooze");
    // How long a service may take to take a notification before it counts
    // as none, so that a hung one never keeps a reminder from being seen.
    static constexpr int answerMilliseconds = 3000;
    // How long its answer is still waited for after that: a service that
    // takes the notification later is told to take it away again, as the
    // caller has by then shown it another way, and the user sees it once.
    static constexpr int lateAnswerMilliseconds = 120'000;

    enum class Answer {
        // "Dismiss" clicked.
        Dismissed,
        // "In 10 beats" clicked.
        Snoozed,
        // Closed without either: by the user's close box, by the service.
        Closed,
    };
    Q_ENUM(Answer)

    explicit DesktopNotifications(const QDBusConnection &bus, QObject *parent = nullptr);
    ~DesktopNotifications() override;

    enum class Kind {
        // Dismiss and In 10 beats; it stays until it is answered.
        Reminder,
        // Dismiss alone, and it goes when the service lets it go: the
        // chime of a hundred beats, soon followed by the next.
        Chime,
        // Dismiss alone, and it stays until it is answered: the reminders
        // told of together.
        Notice,
    };

    // Asks the service to show a notification; gives the number its
    // signals carry. Never waits.
    quint64 show(const QString &summary, const QString &body, Kind kind = Kind::Reminder);

Q_SIGNALS:
    // The service has it on the screen, under the service's number.
    void shown(quint64 notification, uint serviceId);
    // No service took it (none on the bus, one that refused or did not
    // answer within answerMilliseconds): the caller shows it another way,
    // and it never shows as this notification. why: the bus's words, for
    // the one line on standard error.
    void failed(quint64 notification, const QString &why);
    // The user's answer, once for each notification shown.
    void answered(quint64 notification, DesktopNotifications::Answer answer);
    // An answer to a notification this run did not show: one of an earlier
    // run's, still on the screen, or another program's. Only the service's
    // number tells which.
    void answeredUnknown(uint serviceId, DesktopNotifications::Answer answer);

private:
    void takeId(quint64 notification, uint id);
    void takeLateId(uint id);
    void giveUp(quint64 notification);
    void takeAction(uint id, const QString &actionKey);
    void takeClose(uint id);
    void takeAnswer(uint id, Answer answer);
    void answerUnknown();

    std::unique_ptr<OrgFreedesktopNotificationsInterface> m_service;
    quint64 m_lastNotification = 0;
    // The service's ids of those on the screen and not yet answered, each
    // with its own number.
    QHash<uint, quint64> m_pending;
    // Those asked for whose id has not come yet, and of them those given up
    // on, shown another way.
    QSet<quint64> m_asked;
    QSet<quint64> m_givenUp;
    // Those the service took after they were given up on, told to go: what
    // it says of them is no answer of the user's.
    QSet<uint> m_withdrawn;
    // Answers to ids not known yet, while some are asked for: a service may
    // send a click on a notification before the bus has handed on its id,
    // which then finds its answer here.
    QList<std::pair<uint, Answer>> m_early;
};

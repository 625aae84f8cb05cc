// The desktop's notifications (org.freedesktop.Notifications on the session
// bus), as a reminder shows itself: the program's name and icon, a summary
// and a body, and the two answers "Dismiss" and "In 10 beats" (the chime
// of a hundred beats has Dismiss alone). The routing
// is Qt's, generated from org.freedesktop.Notifications.xml; this class
// keeps which notification is which, and turns the service's signals into
// one answer for each.
#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <memory>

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
    };

    // Asks the service to show a notification; gives the number its
    // signals carry. Never waits.
    quint64 show(const QString &summary, const QString &body, Kind kind = Kind::Reminder);

Q_SIGNALS:
    // The service has it on the screen, under the service's number.
    void shown(quint64 notification, uint serviceId);
    // No service took it (none on the bus, one that refused or did not
    // answer in time): the caller shows it another way. why: the bus's
    // words, for the one line on standard error.
    void failed(quint64 notification, const QString &why);
    // The user's answer, once for each notification shown.
    void answered(quint64 notification, DesktopNotifications::Answer answer);
    // An answer to a notification this run did not show: one of an earlier
    // run's, still on the screen, or another program's. Only the service's
    // number tells which.
    void answeredUnknown(uint serviceId, DesktopNotifications::Answer answer);

private:
    void takeAction(uint id, const QString &actionKey);
    void takeClose(uint id);

    std::unique_ptr<OrgFreedesktopNotificationsInterface> m_service;
    quint64 m_lastNotification = 0;
    // The service's ids of those on the screen and not yet answered, each
    // with its own number.
    QHash<uint, quint64> m_pending;
};

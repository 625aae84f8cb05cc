// The desktop's notifications (org.freedesktop.Notifications on the session
// bus), as a reminder shows itself: the program's name and icon, a summary
// and a body, and the two answers "Dismiss" and "In 10 beats" (the chime
// of a hundred beats has Dismiss alone). The routing is Qt's, generated
// from org.freedesktop.Notifications.xml. Each notification asked for is
// an object of its own (ShownNotification) that knows its service's
// number and says, once, whether it came on the screen and how the user
// answered it; the proxy hands each of the service's signals to the one it
// is for.
#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

class DesktopNotifications;
class OrgFreedesktopNotificationsInterface;
class QDBusConnection;

// One notification asked for, from DesktopNotifications::show on: it goes
// (deletes itself) once it has failed or been answered, or once a service
// that took it too late has let it go.
class ShownNotification : public QObject
{
    Q_OBJECT

public:
    enum class Answer {
        // "Dismiss" clicked.
        Dismissed,
        // "In 10 beats" clicked.
        Snoozed,
        // Closed without either: by the user's close box, by the service.
        Closed,
    };
    Q_ENUM(Answer)

    // The service's number, once it has it on the screen.
    std::optional<uint> serviceId() const { return m_serviceId; }

Q_SIGNALS:
    // The service has it on the screen, under its number.
    void shown(uint serviceId);
    // No service took it (none on the bus, one that refused or did not
    // answer within DesktopNotifications::answerMilliseconds): the caller
    // shows it another way, and it never shows as this notification. why:
    // the bus's words, for the one line on standard error.
    void failed(const QString &why);
    // The user's answer, once.
    void answered(ShownNotification::Answer answer);

private:
    friend class DesktopNotifications;

    enum class State {
        // Its number has not come yet.
        Asked,
        // Failed for want of an answer in time; its number may still come.
        GivenUp,
        OnScreen,
        // Taken too late and told to go: what the service says of it is
        // no answer of the user's.
        Withdrawn,
        Done,
    };

    explicit ShownNotification(DesktopNotifications &notifications);

    void takeId(uint id);
    void takeLateId(uint id);
    void giveUp();
    void fail(const QString &why);
    // Whether the service's answer was for this one.
    bool takeAnswer(uint id, Answer answer);

    DesktopNotifications &m_notifications;
    State m_state = State::Asked;
    std::optional<uint> m_serviceId;
};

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

    using Answer = ShownNotification::Answer;

    // On the session bus: one for a run, made by the entry and handed to
    // the reminders and the chime alike. It touches the bus only once it
    // listens or shows one, so that a Tempelo that leaves the reminders to
    // another never does.
    explicit DesktopNotifications(QObject *parent = nullptr);
    // The same on the bus given.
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

    // Hears the service's answers from now on, also to notifications this
    // run did not show (answeredUnknown).
    void listen();

    // Asks the service to show a notification; gives the object that tells
    // of it, a child of this one. Never waits.
    ShownNotification *show(const QString &summary, const QString &body,
                            Kind kind = Kind::Reminder);

Q_SIGNALS:
    // An answer to a notification this run did not show: one of an earlier
    // run's, still on the screen, or another program's. Only the service's
    // number tells which.
    void answeredUnknown(uint serviceId, ShownNotification::Answer answer);

private:
    friend class ShownNotification;

    void takeAction(uint id, const QString &actionKey);
    void takeClose(uint id);
    void takeAnswer(uint id, Answer answer);
    // The first answer that came for the number before the number itself,
    // if one did; the others for it are dropped.
    std::optional<Answer> takeEarly(uint id);
    void closeNotification(uint id);
    void answerUnknownOnceNoneAsked();
    QList<ShownNotification *> notifications() const;

    // The bus given; the session bus where none is.
    std::unique_ptr<QDBusConnection> m_bus;
    std::unique_ptr<OrgFreedesktopNotificationsInterface> m_service;
    // Answers to numbers not known yet, while some are asked for: a service
    // may send a click on a notification before the bus has handed on its
    // number, which then finds its answer here.
    QList<std::pair<uint, Answer>> m_early;
};

#include "desktopnotifications.h"

#include "notificationsinterface.h"

#include <QDBusConnection>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QTimer>

#include <algorithm>

namespace {

const QString serviceName = QStringLiteral("org.freedesktop.Notifications");
const QString servicePath = QStringLiteral("/org/freedesktop/Notifications");

// A reminder waits for its answer, however long the user is away.
constexpr int neverExpires = 0;
// A chime goes when the service's own time for a notification is up.
constexpr int serviceExpiry = -1;

} // namespace

DesktopNotifications::DesktopNotifications(const QDBusConnection &bus, QObject *parent)
    : QObject(parent), m_service(std::make_unique<OrgFreedesktopNotificationsInterface>(
                           serviceName, servicePath, bus))
{
    m_service->setTimeout(answerMilliseconds + lateAnswerMilliseconds);
    connect(m_service.get(), &OrgFreedesktopNotificationsInterface::ActionInvoked, this,
            &DesktopNotifications::takeAction);
    connect(m_service.get(), &OrgFreedesktopNotificationsInterface::NotificationClosed, this,
            [this](uint id, uint) { takeClose(id); });
}

DesktopNotifications::~DesktopNotifications() = default;

quint64 DesktopNotifications::show(const QString &summary, const QString &body, Kind kind)
{
    const quint64 notification = ++m_lastNotification;
    // Without a bus a call would never be answered, not even with an error.
    if (!m_service->connection().isConnected()) {
        QMetaObject::invokeMethod(
            this,
            [this, notification] { Q_EMIT failed(notification, QStringLiteral("no session bus")); },
            Qt::QueuedConnection);
        return notification;
    }
    QStringList actions = {dismissKey, QStringLiteral("Dismiss")};
    if (kind == Kind::Reminder)
        actions << snoozeKey << QStringLiteral("In 10 beats");
    const int expiry = kind == Kind::Chime ? serviceExpiry : neverExpires;
    const QVariantMap hints = {{QStringLiteral("desktop-entry"), QString(desktopEntry)}};
    auto *reply = new QDBusPendingCallWatcher(
        m_service->Notify(appName, 0, iconName, summary, body, actions, hints, expiry), this);
    m_asked.insert(notification);
    auto *late = new QTimer(reply);
    late->setSingleShot(true);
    connect(late, &QTimer::timeout, this, [this, notification] { giveUp(notification); });
    late->start(answerMilliseconds);
    connect(reply, &QDBusPendingCallWatcher::finished, this,
            [this, notification, late](auto *call) {
                const QDBusPendingReply<uint> id = *call;
                late->stop();
                call->deleteLater();
                m_asked.remove(notification);
                if (m_givenUp.remove(notification)) {
                    if (!id.isError())
                        takeLateId(id.value());
                } else if (id.isError()) {
                    Q_EMIT failed(notification, id.error().message());
                } else {
                    takeId(notification, id.value());
                }
                if (m_asked.isEmpty())
                    answerUnknown();
            });
    return notification;
}

void DesktopNotifications::takeId(quint64 notification, uint id)
{
    m_pending.insert(id, notification);
    Q_EMIT shown(notification, id);
    // The first answer that came for it before its id, if one did.
    const auto early = std::find_if(m_early.cbegin(), m_early.cend(),
                                    [id](const auto &answer) { return answer.first == id; });
    if (early == m_early.cend())
        return;
    const Answer answer = early->second;
    m_early.erase(early);
    m_early.removeIf([id](const auto &later) { return later.first == id; });
    takeAnswer(id, answer);
}

void DesktopNotifications::takeLateId(uint id)
{
    m_withdrawn.insert(id);
    m_early.removeIf([id](const auto &answer) { return answer.first == id; });
    m_service->CloseNotification(id);
}

void DesktopNotifications::giveUp(quint64 notification)
{
    m_givenUp.insert(notification);
    m_asked.remove(notification);
    Q_EMIT failed(notification, QStringLiteral("the notification service did not answer within "
                                               "%1 s")
                                    .arg(answerMilliseconds / 1000));
    if (m_asked.isEmpty())
        answerUnknown();
}

void DesktopNotifications::takeAction(uint id, const QString &actionKey)
{
    if (actionKey == dismissKey || actionKey == snoozeKey)
        takeAnswer(id, actionKey == snoozeKey ? Answer::Snoozed : Answer::Dismissed);
}

void DesktopNotifications::takeClose(uint id)
{
    takeAnswer(id, Answer::Closed);
}

void DesktopNotifications::takeAnswer(uint id, Answer answer)
{
    if (m_withdrawn.contains(id)) {
        if (answer == Answer::Closed)
            m_withdrawn.remove(id);
        return;
    }
    const auto pending = m_pending.constFind(id);
    if (pending == m_pending.cend()) {
        if (m_asked.isEmpty())
            Q_EMIT answeredUnknown(id, answer);
        else
            m_early.append({id, answer});
        return;
    }
    const quint64 notification = pending.value();
    m_pending.erase(pending);
    // A service that leaves a notification up after its action is told to
    // take it away; the close it reports then is no second answer.
    if (answer != Answer::Closed)
        m_service->CloseNotification(id);
    Q_EMIT answered(notification, answer);
}

void DesktopNotifications::answerUnknown()
{
    // None asked for is still to come: these were for notifications this
    // run never showed.
    for (const auto &[id, answer] : std::exchange(m_early, {}))
        Q_EMIT answeredUnknown(id, answer);
}

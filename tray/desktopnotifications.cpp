#include "desktopnotifications.h"

#include "notificationsinterface.h"

#include <QDBusConnection>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QTimer>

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
    m_service->setTimeout(answerMilliseconds);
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
    const QVariantMap hints = {{QStringLiteral("desktop-entry"), QString(desktopEntry)}};
    auto *reply = new QDBusPendingCallWatcher(
        m_service->Notify(appName, 0, iconName, summary, body, actions, hints,
                          kind == Kind::Reminder ? neverExpires : serviceExpiry),
        this);
    connect(reply, &QDBusPendingCallWatcher::finished, this, [this, notification](auto *call) {
        const QDBusPendingReply<uint> id = *call;
        call->deleteLater();
        if (id.isError()) {
            Q_EMIT failed(notification, id.error().message());
            return;
        }
        m_pending.insert(id.value(), notification);
        Q_EMIT shown(notification, id.value());
    });
    return notification;
}

void DesktopNotifications::takeAction(uint id, const QString &actionKey)
{
    if (actionKey != dismissKey && actionKey != snoozeKey)
        return;
    const auto pending = m_pending.constFind(id);
    if (pending == m_pending.cend()) {
        Q_EMIT answeredUnknown(id, actionKey == snoozeKey ? Answer::Snoozed : Answer::Dismissed);
        return;
    }
    const quint64 notification = pending.value();
    m_pending.erase(pending);
    // A service that leaves a notification up after its action is told to
    // take it away; the close it reports then is no second answer.
    m_service->CloseNotification(id);
    Q_EMIT answered(notification, actionKey == snoozeKey ? Answer::Snoozed : Answer::Dismissed);
}

void DesktopNotifications::takeClose(uint id)
{
    const auto pending = m_pending.constFind(id);
    if (pending == m_pending.cend()) {
        Q_EMIT answeredUnknown(id, Answer::Closed);
        return;
    }
    const quint64 notification = pending.value();
    m_pending.erase(pending);
    Q_EMIT answered(notification, Answer::Closed);
}

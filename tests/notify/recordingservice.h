// A notification service of the test's own, on a session bus of the test's
// own: what the notifications' tests share. A real service (dunst on Xvfb)
// stays in the process tests.
#pragma once

#include "privatebus.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QVariantMap>

#include <memory>

// A notification service that shows nothing and records every call; the
// test plays the user through its signals.
class RecordingService : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Notified
    {
        QString appName;
        uint replacesId = 0;
        QString appIcon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int expireTimeout = -1;
    };
    QList<Notified> notified;
    QList<uint> closeCalls;
    // Takes calls and never answers, as a hung service.
    bool hung = false;
    // Gives the id that much later, as a slow service.
    int answerAfterMilliseconds = 0;
    // Sends the user's click on a notification before its id, as the bus
    // may hand them on to a program that takes its time.
    QString actionBeforeId;

public Q_SLOTS:
    uint Notify(const QString &appName, uint replacesId, const QString &appIcon,
                const QString &summary, const QString &body, const QStringList &actions,
                const QVariantMap &hints, int expireTimeout)
    {
        notified.append(
            {appName, replacesId, appIcon, summary, body, actions, hints, expireTimeout});
        const uint id = uint(notified.size()) + 40;
        if (hung)
            setDelayedReply(true);
        if (answerAfterMilliseconds > 0) {
            setDelayedReply(true);
            QTimer::singleShot(
                answerAfterMilliseconds, this,
                [bus = connection(), reply = message().createReply(id)] { bus.send(reply); });
        }
        if (!actionBeforeId.isEmpty())
            Q_EMIT ActionInvoked(id, actionBeforeId);
        return id;
    }
    void CloseNotification(uint id) { closeCalls.append(id); }

Q_SIGNALS:
    void NotificationClosed(uint id, uint reason);
    void ActionInvoked(uint id, const QString &actionKey);
};

// The test's own bus with the service's and the program's connections, and
// the service on it from init to cleanup, as each test function gets a
// fresh one.
class NotificationBus
{
public:
    static inline const QString serviceName = QStringLiteral("org.freedesktop.Notifications");
    static inline const QString servicePath = QStringLiteral("/org/freedesktop/Notifications");

    // Whether the bus and both connections are up.
    bool start()
    {
        if (!m_folder.isValid())
            return false;
        const QString address = m_bus.start(m_folder.path());
        if (address.isEmpty())
            return false;
        m_serviceBus = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(address, QStringLiteral("service")));
        m_clientBus = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(address, QStringLiteral("client")));
        return m_serviceBus->isConnected() && m_clientBus->isConnected();
    }

    // Whether the service took its name and path.
    bool offer(RecordingService &service) const
    {
        return m_serviceBus->registerObject(servicePath, &service,
                                            QDBusConnection::ExportAllSlots |
                                                QDBusConnection::ExportAllSignals) &&
               m_serviceBus->registerService(serviceName);
    }

    void withdraw() const
    {
        m_serviceBus->unregisterService(serviceName);
        m_serviceBus->unregisterObject(servicePath);
    }

    // Whether its daemon ended as asked.
    bool stop()
    {
        m_clientBus.reset();
        m_serviceBus.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
        QDBusConnection::disconnectFromBus(QStringLiteral("service"));
        return m_bus.stop();
    }

    QDBusConnection &serviceBus() const { return *m_serviceBus; }
    QDBusConnection &clientBus() const { return *m_clientBus; }

private:
    QTemporaryDir m_folder;
    PrivateBus m_bus;
    std::unique_ptr<QDBusConnection> m_serviceBus;
    std::unique_ptr<QDBusConnection> m_clientBus;
};

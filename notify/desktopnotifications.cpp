/*
 * Sends each notification to the service as an asynchronous D-Bus call and matches the service's
 * signals, by number, to the child object that stands for it. show() creates that child in state
 * Asked; the reply to Notify, an error or a timer moves it on, and an answer ends it. A signal
 * that no child claims is held in m_early while some child is still Asked, since it may belong to
 * a number on its way, and otherwise goes out as answeredUnknown. The reply and the timer both
 * finish by releasing what is held once no child is Asked.
 */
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

DesktopNotifications::DesktopNotifications(QObject *parent) : QObject(parent) {}

DesktopNotifications::DesktopNotifications(const QDBusConnection &bus, QObject *parent)
    : QObject(parent), m_bus(std::make_unique<QDBusConnection>(bus))
{
}

DesktopNotifications::~DesktopNotifications() = default;

void DesktopNotifications::listen()
{
    if (m_service)
        return;
    m_service = std::make_unique<OrgFreedesktopNotificationsInterface>(
        serviceName, servicePath, m_bus ? *m_bus : QDBusConnection::sessionBus());
    // The limit on a call is 3000 + 120000 = 123000 ms, far beyond the timer in show(), so a
    // number that comes after giveUp() still reaches the finished handler and the notification can
    // be withdrawn. With a limit of 3000 ms the call would end in an error and the late number
    // would be lost.
    m_service->setTimeout(answerMilliseconds + lateAnswerMilliseconds);
    connect(m_service.get(), &OrgFreedesktopNotificationsInterface::ActionInvoked, this,
            &DesktopNotifications::takeAction);
    connect(m_service.get(), &OrgFreedesktopNotificationsInterface::NotificationClosed, this,
            [this](uint id, uint) { takeClose(id); });
}

ShownNotification::ShownNotification(DesktopNotifications &notifications)
    : QObject(&notifications), m_notifications(notifications)
{
}

// State and number are set before shown goes out, because takeAnswer accepts nothing without them.
// An answer that overtook the number is played last: a click held as (7, Dismissed) is found when
// the reply brings 7, so shown(7) is followed by answered(Dismissed).
void ShownNotification::takeId(uint id)
{
    m_state = State::OnScreen;
    m_serviceId = id;
    Q_EMIT shown(id);
    if (const auto early = m_notifications.takeEarly(id))
        takeAnswer(id, *early);
}

// The caller has already had failed, so neither shown nor answered is emitted. Held answers for
// the number are thrown away, which keeps them from going out as answeredUnknown.
void ShownNotification::takeLateId(uint id)
{
    m_state = State::Withdrawn;
    m_serviceId = id;
    m_notifications.takeEarly(id);
    m_notifications.closeNotification(id);
}

// The object stays alive, unlike in fail(), because the watcher of the pending reply is its child
// and has to outlast the timeout to receive a late number.
void ShownNotification::giveUp()
{
    m_state = State::GivenUp;
    Q_EMIT failed(QStringLiteral("the notification service did not answer within %1 s")
                      .arg(DesktopNotifications::answerMilliseconds / 1000));
}

void ShownNotification::fail(const QString &why)
{
    m_state = State::Done;
    Q_EMIT failed(why);
    deleteLater();
}

// True ends the search in DesktopNotifications::takeAnswer, so a withdrawn notification claims its
// signals silently: a click is swallowed, and only Closed deletes the object.
bool ShownNotification::takeAnswer(uint id, Answer answer)
{
    // An empty m_serviceId equals no number, not even 0, so a notification still waiting for its
    // number claims no answer.
    if (m_serviceId != id)
        return false;
    if (m_state == State::Withdrawn) {
        if (answer == Answer::Closed) {
            m_state = State::Done;
            deleteLater();
        }
        return true;
    }
    if (m_state != State::OnScreen)
        return false;
    // Done is set before the emission, so an answer that arrives while the slots run is not
    // emitted a second time.
    m_state = State::Done;
    // A service that leaves a notification up after its action is told to
    // take it away; the close it reports then is no second answer.
    if (answer != Answer::Closed)
        m_notifications.closeNotification(id);
    Q_EMIT answered(answer);
    deleteLater();
    return true;
}

ShownNotification *DesktopNotifications::show(const QString &summary, const QString &body,
                                              Kind kind)
{
    listen();
    auto *notification = new ShownNotification(*this);
    // Without a bus a call would never be answered, not even with an error.
    if (!m_service->connection().isConnected()) {
        // Queued, so that the caller has the returned object and can connect to failed before it
        // is emitted.
        QMetaObject::invokeMethod(
            notification, [notification] { notification->fail(QStringLiteral("no session bus")); },
            Qt::QueuedConnection);
        return notification;
    }
    QStringList actions = {dismissKey, QStringLiteral("Dismiss")};
    if (kind == Kind::Reminder)
        actions << snoozeKey << QStringLiteral("In 10 beats");
    const int expiry = kind == Kind::Chime ? serviceExpiry : neverExpires;
    const QVariantMap hints = {{QStringLiteral("desktop-entry"), QString(desktopEntry)}};
    // The 0 means that no existing notification is replaced. The watcher belongs to the
    // notification and the timer to the watcher, so deleting an owner takes the rest along.
    auto *reply = new QDBusPendingCallWatcher(
        m_service->Notify(appName, 0, iconName, summary, body, actions, hints, expiry),
        notification);
    auto *late = new QTimer(reply);
    late->setSingleShot(true);
    connect(late, &QTimer::timeout, notification, [this, notification] {
        notification->giveUp();
        answerUnknownOnceNoneAsked();
    });
    late->start(answerMilliseconds);
    connect(reply, &QDBusPendingCallWatcher::finished, notification,
            [this, notification, late](auto *call) {
                const QDBusPendingReply<uint> id = *call;
                // Stopped before the outcome is handed on, so that a timeout cannot call giveUp()
                // on a notification that is already settled.
                late->stop();
                call->deleteLater();
                // In this state failed has already gone out, so an error just ends the object
                // without a second report.
                if (notification->m_state == ShownNotification::State::GivenUp) {
                    if (id.isError()) {
                        notification->m_state = ShownNotification::State::Done;
                        notification->deleteLater();
                    } else {
                        notification->takeLateId(id.value());
                    }
                } else if (id.isError()) {
                    notification->fail(id.error().message());
                } else {
                    notification->takeId(id.value());
                }
                // Comes after takeId, which must first pick out its own held answer; the other way
                // round that answer could be reported as unknown.
                answerUnknownOnceNoneAsked();
            });
    return notification;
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

QList<ShownNotification *> DesktopNotifications::notifications() const
{
    return findChildren<ShownNotification *>(QString(), Qt::FindDirectChildrenOnly);
}

void DesktopNotifications::takeAnswer(uint id, Answer answer)
{
    const QList<ShownNotification *> all = notifications();
    // The search acts as it goes: the first notification to claim the answer has also handled it.
    if (std::any_of(all.cbegin(), all.cend(),
                    [id, answer](ShownNotification *one) { return one->takeAnswer(id, answer); }))
        return;
    if (std::any_of(all.cbegin(), all.cend(), [](const ShownNotification *one) {
            return one->m_state == ShownNotification::State::Asked;
        }))
        m_early.append({id, answer});
    else
        Q_EMIT answeredUnknown(id, answer);
}

std::optional<DesktopNotifications::Answer> DesktopNotifications::takeEarly(uint id)
{
    const auto early = std::find_if(m_early.cbegin(), m_early.cend(),
                                    [id](const auto &answer) { return answer.first == id; });
    if (early == m_early.cend())
        return std::nullopt;
    // Copied out before removeIf, which invalidates the iterator.
    const Answer answer = early->second;
    m_early.removeIf([id](const auto &one) { return one.first == id; });
    return answer;
}

// m_service is set by now, since a ShownNotification is made only in show(), after listen().
void DesktopNotifications::closeNotification(uint id)
{
    m_service->CloseNotification(id);
}

// The held list is emptied before the first emission, so a slot that leads back here finds nothing
// to report twice.
void DesktopNotifications::answerUnknownOnceNoneAsked()
{
    const QList<ShownNotification *> all = notifications();
    if (std::any_of(all.cbegin(), all.cend(), [](const ShownNotification *one) {
            return one->m_state == ShownNotification::State::Asked;
        }))
        return;
    // None asked for is still to come: these were for notifications this
    // run never showed.
    for (const auto &[id, answer] : std::exchange(m_early, {}))
        Q_EMIT answeredUnknown(id, answer);
}

// A reminder's notification as the desktop's notification service gets it,
// on a session bus of the test's own with a service of the test's own that
// records every call: what is shown, and the user's answers coming back.
// A real service (dunst on Xvfb) stays in the process tests.
#include "chime.h"
#include "clockevents.h"
#include "currentbasis.h"
#include "currentlocation.h"
#include "desktopnotifications.h"
#include "hundredchime.h"
#include "privatebus.h"
#include "settingsstore.h"
#include "tempstore.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDateTime>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString serviceName = u"org.freedesktop.Notifications"_s;
const QString servicePath = u"/org/freedesktop/Notifications"_s;
constexpr int callMilliseconds = 5000;

} // namespace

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

Q_DECLARE_METATYPE(DesktopNotifications::Answer)

class TestDesktopNotifications : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;
    QString m_address;
    PrivateBus m_bus;
    std::unique_ptr<RecordingService> m_service;
    std::unique_ptr<QDBusConnection> m_serviceBus;
    std::unique_ptr<QDBusConnection> m_clientBus;

private Q_SLOTS:
    void initTestCase()
    {
        qRegisterMetaType<DesktopNotifications::Answer>();
        if (!PrivateBus::available())
            QSKIP("no dbus-daemon to run a bus of the test's own");
        QVERIFY(m_folder.isValid());
        m_address = m_bus.start(m_folder.path());
        QVERIFY2(!m_address.isEmpty(), "the test's own bus starts and gives its address");
        m_serviceBus = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(m_address, u"service"_s));
        m_clientBus = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(m_address, u"client"_s));
        QVERIFY(m_serviceBus->isConnected());
        QVERIFY(m_clientBus->isConnected());
    }

    void init()
    {
        m_service = std::make_unique<RecordingService>();
        QVERIFY(m_serviceBus->registerObject(servicePath, m_service.get(),
                                             QDBusConnection::ExportAllSlots |
                                                 QDBusConnection::ExportAllSignals));
        QVERIFY(m_serviceBus->registerService(serviceName));
    }

    void cleanup()
    {
        m_serviceBus->unregisterService(serviceName);
        m_serviceBus->unregisterObject(servicePath);
        m_service.reset();
    }

    void cleanupTestCase()
    {
        m_clientBus.reset();
        m_serviceBus.reset();
        QDBusConnection::disconnectFromBus(u"client"_s);
        QDBusConnection::disconnectFromBus(u"service"_s);
        QVERIFY(m_bus.stop());
    }

    void theServiceGetsTheReminderWithTheProgramsNameAndActions()
    {
        DesktopNotifications notifications(*m_clientBus);
        QSignalSpy shown(&notifications, &DesktopNotifications::shown);
        const quint64 notification = notifications.show(u"@750 Standup"_s, u"20:00 in Berlin"_s);
        QVERIFY(shown.wait(callMilliseconds));
        QCOMPARE(shown.constFirst().constFirst().value<quint64>(), notification);
        QCOMPARE(m_service->notified.size(), 1);
        const RecordingService::Notified &call = m_service->notified.constFirst();
        QCOMPARE(call.appName, u"Tempelo"_s);
        QCOMPARE(call.replacesId, 0u);
        QCOMPARE(call.appIcon, u"tempelo"_s);
        QCOMPARE(call.summary, u"@750 Standup"_s);
        QCOMPARE(call.body, u"20:00 in Berlin"_s);
        QCOMPARE(call.actions,
                 QStringList({u"dismiss"_s, u"Dismiss"_s, u"snooze"_s, u"In 10 beats"_s}));
        QCOMPARE(call.hints.value(u"desktop-entry"_s), QVariant(u"org.brennaforge.tempelo"_s));
        // It stays until it is answered.
        QCOMPARE(call.expireTimeout, 0);
    }

    void theServiceGetsTheChimeWithDismissAlone()
    {
        DesktopNotifications notifications(*m_clientBus);
        QSignalSpy shown(&notifications, &DesktopNotifications::shown);
        notifications.show(u"@800"_s, u"20:00 in Berlin"_s, DesktopNotifications::Kind::Chime);
        QVERIFY(shown.wait(callMilliseconds));
        const RecordingService::Notified &call = m_service->notified.constFirst();
        QCOMPARE(call.summary, u"@800"_s);
        QCOMPARE(call.actions, QStringList({u"dismiss"_s, u"Dismiss"_s}));
        // It goes when the service lets it go: the next one comes soon.
        QCOMPARE(call.expireTimeout, -1);
    }

    void chimeAtEachHundredOnTheBasis_data()
    {
        QTest::addColumn<CountBasis::Basis>("basis");
        QTest::addColumn<QString>("summary");
        QTest::newRow("on UTC, @600 at 14:24 UTC") << CountBasis::Basis::Utc << u"@600"_s;
        QTest::newRow("on Biel Mean Time, @600 at 13:24 UTC")
            << CountBasis::Basis::BielMeanTime << u"@600"_s;
    }

    void chimeAtEachHundredOnTheBasis()
    {
        QFETCH(CountBasis::Basis, basis);
        QFETCH(QString, summary);
        const TempStore store;
        store.storeLocation(u"Europe"_s, u"Berlin"_s, u"60"_s);
        QVERIFY(SettingsStore::save(SettingsStore::chimeKey, Chime::onText));
        CurrentLocation location;
        location.restore();
        CurrentBasis currentBasis;
        currentBasis.choose(basis);
        const ClockEvents clockEvents;
        const std::int64_t hundred = Chime::nextMoment(
            QDateTime::fromString(u"2027-01-10T12:00:00Z"_s, Qt::ISODate).toMSecsSinceEpoch(),
            basis);
        // The test's clock a little before the hundred, and past it by the
        // time the real wait of that little is over.
        std::int64_t now = hundred - 150;
        const Clock::Now clock = [&now] {
            return std::chrono::system_clock::time_point(std::chrono::milliseconds(now));
        };
        const HundredChime chime(location, currentBasis, clockEvents, clock, *m_clientBus);
        QCOMPARE(chime.nextChime(), std::optional(hundred));
        now = hundred + 1;
        QTRY_COMPARE(m_service->notified.size(), 1);
        const RecordingService::Notified &call = m_service->notified.constFirst();
        QCOMPARE(call.summary, summary);
        QVERIFY2(call.body.endsWith(u" in Berlin"_s), qPrintable(call.body));
        QCOMPARE(call.actions, QStringList({u"dismiss"_s, u"Dismiss"_s}));
        QCOMPARE(chime.nextChime(), std::optional(hundred + Chime::hundredMilliseconds));
    }

    void chimeWaitsOnlyWhileOn()
    {
        const TempStore store;
        CurrentLocation location;
        const CurrentBasis basis;
        const ClockEvents clockEvents;
        HundredChime chime(
            location, basis, clockEvents, [] { return std::chrono::system_clock::now(); },
            *m_clientBus);
        // Never chosen: no wait at all.
        QCOMPARE(chime.nextChime(), std::nullopt);
        QVERIFY(SettingsStore::save(SettingsStore::chimeKey, Chime::onText));
        chime.reload();
        QVERIFY(chime.nextChime());
        QVERIFY(SettingsStore::save(SettingsStore::chimeKey, Chime::offText));
        chime.reload();
        QCOMPARE(chime.nextChime(), std::nullopt);
    }

    void eachAnswerComesOnceForItsNotification_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<DesktopNotifications::Answer>("answer");
        QTest::addColumn<bool>("closedByTheProgram");
        QTest::newRow("Dismiss") << u"dismiss"_s << DesktopNotifications::Answer::Dismissed << true;
        QTest::newRow("In 10 beats")
            << u"snooze"_s << DesktopNotifications::Answer::Snoozed << true;
        QTest::newRow("closed without an action")
            << QString() << DesktopNotifications::Answer::Closed << false;
    }

    void eachAnswerComesOnceForItsNotification()
    {
        QFETCH(QString, action);
        QFETCH(DesktopNotifications::Answer, answer);
        QFETCH(bool, closedByTheProgram);
        DesktopNotifications notifications(*m_clientBus);
        QSignalSpy shown(&notifications, &DesktopNotifications::shown);
        QSignalSpy answered(&notifications, &DesktopNotifications::answered);
        const quint64 first = notifications.show(u"@750 Standup"_s, u"20:00 in Berlin"_s);
        const quint64 second = notifications.show(u"@750 Review"_s, u"20:00 in Berlin"_s);
        QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 2, callMilliseconds);
        // The second one shown got the service's id 42.
        if (!action.isEmpty())
            Q_EMIT m_service->ActionInvoked(42, action);
        // A service closes it after the action, or the user does without one.
        Q_EMIT m_service->NotificationClosed(42, 2);
        // Another program's notification and an action no reminder offers.
        Q_EMIT m_service->ActionInvoked(7, u"dismiss"_s);
        Q_EMIT m_service->ActionInvoked(41, u"default"_s);
        QTRY_COMPARE_WITH_TIMEOUT(answered.size(), 1, callMilliseconds);
        QCOMPARE(answered.constFirst().at(0).value<quint64>(), second);
        QCOMPARE(answered.constFirst().at(1).value<DesktopNotifications::Answer>(), answer);
        QTRY_COMPARE_WITH_TIMEOUT(m_service->closeCalls,
                                  closedByTheProgram ? QList<uint>{42} : QList<uint>(),
                                  callMilliseconds);
        // The first is still open, and answered on its own.
        Q_EMIT m_service->ActionInvoked(41, u"snooze"_s);
        QVERIFY(answered.wait(callMilliseconds));
        QCOMPARE(answered.size(), 2);
        QCOMPARE(answered.at(1).at(0).value<quint64>(), first);
        QCOMPARE(answered.at(1).at(1).value<DesktopNotifications::Answer>(),
                 DesktopNotifications::Answer::Snoozed);
    }

    void aClickBeforeTheIdIsTheNotificationsAnswer()
    {
        m_service->actionBeforeId = u"snooze"_s;
        DesktopNotifications notifications(*m_clientBus);
        QSignalSpy answered(&notifications, &DesktopNotifications::answered);
        QSignalSpy unknown(&notifications, &DesktopNotifications::answeredUnknown);
        const quint64 notification = notifications.show(u"@750 Standup"_s, u"20:00 in Berlin"_s);
        QTRY_COMPARE_WITH_TIMEOUT(answered.size(), 1, callMilliseconds);
        QCOMPARE(answered.constFirst().at(0).value<quint64>(), notification);
        QCOMPARE(answered.constFirst().at(1).value<DesktopNotifications::Answer>(),
                 DesktopNotifications::Answer::Snoozed);
        QCOMPARE(unknown.size(), 0);
        // Another program's, with none on its way: told of at once.
        Q_EMIT m_service->ActionInvoked(7, u"dismiss"_s);
        QTRY_COMPARE_WITH_TIMEOUT(unknown.size(), 1, callMilliseconds);
    }

    void aLateServiceIsToldToTakeItsNotificationAway()
    {
        m_service->answerAfterMilliseconds = DesktopNotifications::answerMilliseconds + 1000;
        DesktopNotifications notifications(*m_clientBus);
        QSignalSpy shown(&notifications, &DesktopNotifications::shown);
        QSignalSpy failed(&notifications, &DesktopNotifications::failed);
        QSignalSpy answered(&notifications, &DesktopNotifications::answered);
        QSignalSpy unknown(&notifications, &DesktopNotifications::answeredUnknown);
        const quint64 notification = notifications.show(u"@750 Standup"_s, u"20:00 in Berlin"_s);
        QVERIFY(failed.wait(DesktopNotifications::answerMilliseconds + callMilliseconds));
        QCOMPARE(failed.constFirst().at(0).value<quint64>(), notification);
        QVERIFY(failed.constFirst().at(1).toString().contains(u"did not answer within 3 s"_s));
        // Its id comes later: it is told to take that one away, and what it
        // says of it is no answer.
        QTRY_COMPARE_WITH_TIMEOUT(m_service->closeCalls, QList<uint>{41}, 2 * callMilliseconds);
        Q_EMIT m_service->NotificationClosed(41, 3);
        Q_EMIT m_service->ActionInvoked(7, u"dismiss"_s);
        QTRY_COMPARE_WITH_TIMEOUT(unknown.size(), 1, callMilliseconds);
        QCOMPARE(unknown.constFirst().at(0).toUInt(), 7u);
        QCOMPARE(shown.size(), 0);
        QCOMPARE(answered.size(), 0);
        QCOMPARE(failed.size(), 1);
    }

    void withoutAServiceItFails_data()
    {
        QTest::addColumn<bool>("hung");
        QTest::newRow("no service on the bus") << false;
        QTest::newRow("a service that does not answer") << true;
    }

    void withoutAServiceItFails()
    {
        QFETCH(bool, hung);
        if (hung)
            m_service->hung = true;
        else
            QVERIFY(m_serviceBus->unregisterService(serviceName));
        DesktopNotifications notifications(*m_clientBus);
        QSignalSpy shown(&notifications, &DesktopNotifications::shown);
        QSignalSpy failed(&notifications, &DesktopNotifications::failed);
        const quint64 notification = notifications.show(u"@750 Standup"_s, u"20:00 in Berlin"_s);
        QVERIFY(failed.wait(DesktopNotifications::answerMilliseconds + callMilliseconds));
        QCOMPARE(failed.constFirst().at(0).value<quint64>(), notification);
        QVERIFY(!failed.constFirst().at(1).toString().isEmpty());
        QCOMPARE(shown.size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestDesktopNotifications)
#include "tst_desktopnotifications.moc"

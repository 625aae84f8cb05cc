// A reminder's notification as the desktop's notification service gets it,
// on a session bus of the test's own with a service of the test's own that
// records every call: what is shown, and the user's answers coming back.
// A real service (dunst on Xvfb) stays in the process tests.
#include "desktopnotifications.h"
#include "recordingservice.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Drives DesktopNotifications through show() and checks both ends of the exchange: the calls that
// reach the recording service, and the shown, answered and failed signals that come back on the
// ShownNotification. Service and client share one process and one thread and meet over the bus, so
// the service's slots run while a wait turns the event loop. The tests send the service's signals
// by hand and rely on its ids, which count up from 41 in order of arrival. callMilliseconds bounds
// the wait for one such round trip.
constexpr int callMilliseconds = 5000;

} // namespace

// Lets an Answer be held in a QVariant, as the data table's column and the arguments recorded by
// the spies need.
Q_DECLARE_METATYPE(DesktopNotifications::Answer)

class TestDesktopNotifications : public QObject
{
    Q_OBJECT

    NotificationBus m_bus;
    std::unique_ptr<RecordingService> m_service;

private Q_SLOTS:
    void initTestCase()
    {
        qRegisterMetaType<DesktopNotifications::Answer>();
        if (!PrivateBus::available())
            QSKIP("no dbus-daemon to run a bus of the test's own");
        QVERIFY2(m_bus.start(), "the test's own bus starts, and both connections are up");
    }

    // A new service has an empty record, so the ids begin again for each test: the first call
    // makes the record 1 long and gets 1 + 40 = 41, the second gets 42.
    void init()
    {
        m_service = std::make_unique<RecordingService>();
        QVERIFY(m_bus.offer(*m_service));
    }

    // The name and path leave the bus while the service object still exists. The test's
    // DesktopNotifications is already gone, as it is local to the test function.
    void cleanup()
    {
        m_bus.withdraw();
        m_service.reset();
    }

    void cleanupTestCase() { QVERIFY(m_bus.stop()); }

    void theServiceGetsTheReminderWithTheProgramsNameAndActions()
    {
        DesktopNotifications notifications(m_bus.clientBus());
        ShownNotification *notification =
            notifications.show(u"@750 Standup"_s, u"20:00 in Berlin"_s);
        // Attaching the spy after show() is early enough: the service answers from this same
        // thread, once the wait below runs the event loop.
        QSignalSpy shown(notification, &ShownNotification::shown);
        QVERIFY(shown.wait(callMilliseconds));
        // Under the number the service gave it.
        QCOMPARE(shown.constFirst().constFirst().toUInt(), 41u);
        QCOMPARE(notification->serviceId(), std::optional(41u));
        QCOMPARE(m_service->notified.size(), 1);
        const RecordingService::Notified &call = m_service->notified.constFirst();
        QCOMPARE(call.appName, u"Tempelo"_s);
        // Zero asks for a new notification; another value would name one to replace.
        QCOMPARE(call.replacesId, 0u);
        QCOMPARE(call.appIcon, u"tempelo"_s);
        QCOMPARE(call.summary, u"@750 Standup"_s);
        QCOMPARE(call.body, u"20:00 in Berlin"_s);
        // Keys and labels alternate in one flat list: "dismiss" and "snooze" are the keys that
        // ActionInvoked carries back, and the text after each is what the user reads.
        QCOMPARE(call.actions,
                 QStringList({u"dismiss"_s, u"Dismiss"_s, u"snooze"_s, u"In 10 beats"_s}));
        QCOMPARE(call.hints.value(u"desktop-entry"_s), QVariant(u"org.brennaforge.tempelo"_s));
        // It stays until it is answered.
        QCOMPARE(call.expireTimeout, 0);
    }

    void theServiceGetsTheChimeWithDismissAlone()
    {
        DesktopNotifications notifications(m_bus.clientBus());
        QSignalSpy shown(
            notifications.show(u"@800"_s, u"20:00 in Berlin"_s, DesktopNotifications::Kind::Chime),
            &ShownNotification::shown);
        QVERIFY(shown.wait(callMilliseconds));
        const RecordingService::Notified &call = m_service->notified.constFirst();
        QCOMPARE(call.summary, u"@800"_s);
        QCOMPARE(call.actions, QStringList({u"dismiss"_s, u"Dismiss"_s}));
        // It goes when the service lets it go: the next one comes soon.
        QCOMPARE(call.expireTimeout, -1);
    }

    // An empty action stands for no click, so that row sends NotificationClosed alone. The last
    // column tells whether the program must then ask the service to close the notification: after
    // a click it must, after a plain close there is nothing left to take away.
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

    // Two notifications are open at once, so an answer that lands on the wrong one shows up. The
    // signals for 42 come first, then two that must change nothing, then the snooze for 41.
    void eachAnswerComesOnceForItsNotification()
    {
        QFETCH(QString, action);
        QFETCH(DesktopNotifications::Answer, answer);
        QFETCH(bool, closedByTheProgram);
        DesktopNotifications notifications(m_bus.clientBus());
        ShownNotification *first = notifications.show(u"@750 Standup"_s, u"20:00 in Berlin"_s);
        ShownNotification *second = notifications.show(u"@750 Review"_s, u"20:00 in Berlin"_s);
        QSignalSpy firstShown(first, &ShownNotification::shown);
        QSignalSpy secondShown(second, &ShownNotification::shown);
        QSignalSpy firstAnswered(first, &ShownNotification::answered);
        QSignalSpy secondAnswered(second, &ShownNotification::answered);
        // Both ids must be known before signals are sent, or a signal for 42 could arrive ahead of
        // the reply that gives 42 its meaning.
        QTRY_COMPARE_WITH_TIMEOUT(firstShown.size() + secondShown.size(), 2, callMilliseconds);
        // The second one shown got the service's id 42.
        if (!action.isEmpty())
            Q_EMIT m_service->ActionInvoked(42, action);
        // A service closes it after the action, or the user does without one.
        Q_EMIT m_service->NotificationClosed(42, 2);
        // Another program's notification and an action no reminder offers.
        Q_EMIT m_service->ActionInvoked(7, u"dismiss"_s);
        Q_EMIT m_service->ActionInvoked(41, u"default"_s);
        // In the rows with an action, both the click and the close for 42 are on their way, and
        // together they may count as one answer.
        QTRY_COMPARE_WITH_TIMEOUT(firstAnswered.size() + secondAnswered.size(), 1,
                                  callMilliseconds);
        QCOMPARE(secondAnswered.size(), 1);
        QCOMPARE(secondAnswered.constFirst().at(0).value<DesktopNotifications::Answer>(), answer);
        // Retried because the request to close crosses the bus back to the service after the
        // answer has been given.
        QTRY_COMPARE_WITH_TIMEOUT(m_service->closeCalls,
                                  closedByTheProgram ? QList<uint>{42} : QList<uint>(),
                                  callMilliseconds);
        // The first is still open, and answered on its own.
        Q_EMIT m_service->ActionInvoked(41, u"snooze"_s);
        QVERIFY(firstAnswered.wait(callMilliseconds));
        // Signals from one connection arrive in the order they were sent, and the snooze for 41
        // was the last. Once it is in, the earlier ones have been handled too, so a total of 2
        // shows that the close after the click, id 7 and "default" added no answer.
        QCOMPARE(firstAnswered.size() + secondAnswered.size(), 2);
        QCOMPARE(firstAnswered.size(), 1);
        QCOMPARE(firstAnswered.constFirst().at(0).value<DesktopNotifications::Answer>(),
                 DesktopNotifications::Answer::Snoozed);
    }

    // The service emits the click inside Notify, before it returns the id, so the program hears of
    // 41 before it knows which notification that is. The click has to be kept until the reply
    // matches it, and not be reported as unknown.
    void aClickBeforeTheIdIsTheNotificationsAnswer()
    {
        m_service->actionBeforeId = u"snooze"_s;
        DesktopNotifications notifications(m_bus.clientBus());
        QSignalSpy unknown(&notifications, &DesktopNotifications::answeredUnknown);
        QSignalSpy answered(notifications.show(u"@750 Standup"_s, u"20:00 in Berlin"_s),
                            &ShownNotification::answered);
        QTRY_COMPARE_WITH_TIMEOUT(answered.size(), 1, callMilliseconds);
        QCOMPARE(answered.constFirst().at(0).value<DesktopNotifications::Answer>(),
                 DesktopNotifications::Answer::Snoozed);
        QCOMPARE(unknown.size(), 0);
        // Another program's, with none on its way: told of at once.
        Q_EMIT m_service->ActionInvoked(7, u"dismiss"_s);
        QTRY_COMPARE_WITH_TIMEOUT(unknown.size(), 1, callMilliseconds);
    }

    void aLateServiceIsToldToTakeItsNotificationAway()
    {
        // The id leaves the service one second after the program has stopped waiting for it.
        m_service->answerAfterMilliseconds = DesktopNotifications::answerMilliseconds + 1000;
        DesktopNotifications notifications(m_bus.clientBus());
        QSignalSpy unknown(&notifications, &DesktopNotifications::answeredUnknown);
        ShownNotification *notification =
            notifications.show(u"@750 Standup"_s, u"20:00 in Berlin"_s);
        QSignalSpy shown(notification, &ShownNotification::shown);
        QSignalSpy failed(notification, &ShownNotification::failed);
        QSignalSpy answered(notification, &ShownNotification::answered);
        // The failure is due only after the program's full wait, so the limit here has to lie
        // beyond that.
        QVERIFY(failed.wait(DesktopNotifications::answerMilliseconds + callMilliseconds));
        QVERIFY(failed.constFirst().at(0).toString().contains(u"did not answer within 3 s"_s));
        // Its id comes later: it is told to take that one away, and what it
        // says of it is no answer.
        QTRY_COMPARE_WITH_TIMEOUT(m_service->closeCalls, QList<uint>{41}, 2 * callMilliseconds);
        Q_EMIT m_service->NotificationClosed(41, 3);
        // Serves as a marker: it is sent after the close for 41, so when it is reported, that
        // close has been handled as well. A single unknown answer with id 7 then proves that 41
        // was passed over in silence.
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

    // The two cases fail by different routes: without an owner for the name the bus itself returns
    // an error, while the hung service takes the call and leaves the program to run out its wait.
    // The limit below covers the slower one.
    void withoutAServiceItFails()
    {
        QFETCH(bool, hung);
        if (hung)
            m_service->hung = true;
        else
            QVERIFY(m_bus.serviceBus().unregisterService(NotificationBus::serviceName));
        DesktopNotifications notifications(m_bus.clientBus());
        ShownNotification *notification =
            notifications.show(u"@750 Standup"_s, u"20:00 in Berlin"_s);
        QSignalSpy shown(notification, &ShownNotification::shown);
        QSignalSpy failed(notification, &ShownNotification::failed);
        QVERIFY(failed.wait(DesktopNotifications::answerMilliseconds + callMilliseconds));
        QCOMPARE(failed.size(), 1);
        QVERIFY(!failed.constFirst().at(0).toString().isEmpty());
        QCOMPARE(shown.size(), 0);
    }
};

// No widgets are used, so a QCoreApplication is enough and the tests run without a display.
QTEST_GUILESS_MAIN(TestDesktopNotifications)
#include "tst_desktopnotifications.moc"

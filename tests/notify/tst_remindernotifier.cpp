// A fired reminder as the desktop's notification, and its answers taken:
// on a session bus of the test's own with a service of the test's own that
// records every call, the test playing the user through its signals.
#include "currentlocation.h"
#include "desktopnotifications.h"
#include "recordingservice.h"
#include "remindernotifier.h"
#include "reminders.h"
#include "settingsstore.h"
#include "tempstore.h"

#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <chrono>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Drives a ReminderNotifier against a recording service on a private bus and checks the
// notification sent, the record kept in the settings store and what an answer does to it. Each
// test gets a fresh store, location, service and client from init, and plays the user by emitting
// the service's signals. Calls and signals cross the bus, so the tests wait in the event loop, up
// to this limit, before they compare. The last tests withdraw the service and expect the reminder
// back through the unseen signal.
constexpr int callMilliseconds = 5000;
// Noon of 10 January 2027 in Berlin.
constexpr std::int64_t moment = 1'799'578'800'000;

// Whether the store keeps a reminder shown as that notification, read
// without taking it.
bool keptShown(uint notification)
{
    bool kept = false;
    SettingsStore::readWith([&](const QSettings &store) {
        kept = store.contains(Reminders::shownSection + u'/' + QString::number(notification) +
                              u'/' + Reminders::textKey);
    });
    return kept;
}

// The stored id is "1" for every firing made here, so they differ only in text and missed beats;
// without missedBeats the firing counts as on time.
Reminders::Firing firingOf(const QString &text, std::optional<int> missedBeats = std::nullopt)
{
    return {{u"1"_s, Reminders::at(moment, text)}, missedBeats};
}

} // namespace

class TestReminderNotifier : public QObject
{
    Q_OBJECT

    NotificationBus m_bus;
    std::unique_ptr<RecordingService> m_service;
    std::unique_ptr<DesktopNotifications> m_notifications;
    std::unique_ptr<TempStore> m_store;
    std::unique_ptr<CurrentLocation> m_location;
    // A second after the reminder's moment, and fixed, so that a snoozed reminder's new moment can
    // be compared exactly.
    std::int64_t m_now = moment + 1000;
    const Clock::Now m_clock = [this] {
        return std::chrono::system_clock::time_point(std::chrono::milliseconds(m_now));
    };

private Q_SLOTS:
    void initTestCase()
    {
        if (!PrivateBus::available())
            QSKIP("no dbus-daemon to run a bus of the test's own");
        QVERIFY2(m_bus.start(), "the test's own bus starts, and both connections are up");
    }

    void init()
    {
        // The store comes first because restoring the location reads the settings it redirects,
        // and the service is offered before the client is made, so that it is there to take the
        // first call.
        m_store = std::make_unique<TempStore>();
        m_store->storeLocation(u"Europe"_s, u"Berlin"_s, u"60"_s);
        m_location = std::make_unique<CurrentLocation>();
        m_location->restore();
        m_service = std::make_unique<RecordingService>();
        QVERIFY(m_bus.offer(*m_service));
        m_notifications = std::make_unique<DesktopNotifications>(m_bus.clientBus());
    }

    void cleanup()
    {
        // Taken down in the reverse order of init: the client goes before the service it talks to,
        // and the store goes last, after the location restored from it.
        m_notifications.reset();
        m_bus.withdraw();
        m_service.reset();
        m_location.reset();
        m_store.reset();
    }

    void cleanupTestCase() { QVERIFY(m_bus.stop()); }

    void aReminderShowsWithItsAnswersAndIsKeptShown_data()
    {
        QTest::addColumn<std::optional<int>>("missedBeats");
        QTest::addColumn<QString>("bodyEnd");
        QTest::newRow("on time") << std::optional<int>() << u" in Berlin"_s;
        // A body with the missed part does not end in " in Berlin", so the on time row also fails
        // if that part is added where nothing was missed.
        QTest::newRow("missed") << std::optional<int>(3) << u" in Berlin, missed by 3 beats"_s;
    }

    void aReminderShowsWithItsAnswersAndIsKeptShown()
    {
        QFETCH(std::optional<int>, missedBeats);
        QFETCH(QString, bodyEnd);
        ReminderNotifier notifier(*m_location, m_clock, *m_notifications);
        const Reminders::Firing firing = firingOf(u"Standup"_s, missedBeats);
        notifier.showReminder(firing);
        QTRY_COMPARE_WITH_TIMEOUT(m_service->notified.size(), 1, callMilliseconds);
        const RecordingService::Notified &call = m_service->notified.constFirst();
        QCOMPARE(call.summary, Reminders::summary(firing.stored.reminder));
        QVERIFY2(call.summary.endsWith(u" Standup"_s), qPrintable(call.summary));
        QVERIFY2(call.body.endsWith(bodyEnd), qPrintable(call.body));
        // The list alternates keys and labels: a service shows the label, such as In 10 beats, and
        // sends back the key, snooze.
        QCOMPARE(call.actions,
                 QStringList({u"dismiss"_s, u"Dismiss"_s, u"snooze"_s, u"In 10 beats"_s}));
        // Kept under the service's number, for an answer after a restart.
        QTRY_VERIFY_WITH_TIMEOUT(keptShown(41), callMilliseconds);
        QCOMPARE(Reminders::takeShown(41), std::optional(firing.stored.reminder));
    }

    void eachAnswerTakesItAndInTenBeatsSetsItAgain_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("setAgain");
        QTest::newRow("Dismiss") << u"dismiss"_s << false;
        QTest::newRow("In 10 beats") << u"snooze"_s << true;
        // The empty action stands for a notification closed with no button pressed: only the
        // closing signal is sent.
        QTest::newRow("closed without an action") << QString() << false;
    }

    void eachAnswerTakesItAndInTenBeatsSetsItAgain()
    {
        QFETCH(QString, action);
        QFETCH(bool, setAgain);
        ReminderNotifier notifier(*m_location, m_clock, *m_notifications);
        QSignalSpy added(&notifier, &ReminderNotifier::reminderAdded);
        const Reminders::Firing firing = firingOf(u"Standup"_s);
        notifier.showReminder(firing);
        QTRY_COMPARE_WITH_TIMEOUT(m_service->notified.size(), 1, callMilliseconds);
        // The record is kept under the service's number, so the answer is played only once that
        // number has come back and been stored.
        QTRY_VERIFY_WITH_TIMEOUT(keptShown(41), callMilliseconds);
        if (!action.isEmpty())
            Q_EMIT m_service->ActionInvoked(41, action);
        // Sent after an action too, so those rows put both signals through for one notification;
        // reason 2 is a dismissal by the user in the notification specification.
        Q_EMIT m_service->NotificationClosed(41, 2);
        // The record's disappearance shows that the answer has been handled; only then does
        // finding nothing added, in the other branch, mean anything.
        QTRY_VERIFY_WITH_TIMEOUT(!keptShown(41), callMilliseconds);
        if (setAgain) {
            QTRY_COMPARE_WITH_TIMEOUT(added.size(), 1, callMilliseconds);
            const QList<Reminders::Stored> pending = Reminders::read();
            QCOMPARE(pending.size(), 1);
            QCOMPARE(pending.constFirst().reminder,
                     Reminders::snoozed(firing.stored.reminder, m_now));
        } else {
            QCOMPARE(added.size(), 0);
            QCOMPARE(Reminders::read().size(), 0);
        }
    }

    void inTenBeatsOnOneAnEarlierRunShowedSetsItAgain()
    {
        const Reminders::Reminder earlier = Reminders::at(moment, u"Review"_s);
        // Kept before the notifier exists and never shown through it, so only the store can tell
        // it what notification 77 was about.
        QVERIFY(Reminders::keepShown(77, earlier));
        ReminderNotifier notifier(*m_location, m_clock, *m_notifications);
        QSignalSpy added(&notifier, &ReminderNotifier::reminderAdded);
        Q_EMIT m_service->ActionInvoked(77, u"snooze"_s);
        QVERIFY(added.wait(callMilliseconds));
        const QList<Reminders::Stored> pending = Reminders::read();
        QCOMPARE(pending.size(), 1);
        QCOMPARE(pending.constFirst().reminder, Reminders::snoozed(earlier, m_now));
        QCOMPARE(Reminders::takeShown(77), std::nullopt);
    }

    void withoutAServiceTheWindowIsHandedIt_data()
    {
        QTest::addColumn<bool>("together");
        QTest::newRow("one reminder, with In 10 beats") << false;
        QTest::newRow("those fired together, with Dismiss alone") << true;
    }

    void withoutAServiceTheWindowIsHandedIt()
    {
        QFETCH(bool, together);
        // The service was already offered in init; taking it off the bus leaves the call without a
        // receiver, and cleanup then withdraws a second time.
        m_bus.withdraw();
        ReminderNotifier notifier(*m_location, m_clock, *m_notifications);
        QStringList summaries;
        QList<std::optional<Reminders::Reminder>> reminders;
        connect(&notifier, &ReminderNotifier::unseen, this,
                [&](const QString &summary, const QString &,
                    const std::optional<Reminders::Reminder> &reminder) {
                    summaries.append(summary);
                    reminders.append(reminder);
                });
        // Has to stand before the call that warns; the test also fails if the warning never comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"no notification service took"_s));
        const Reminders::Firing firing = firingOf(u"Standup"_s);
        if (together)
            notifier.showTogether({firing, firingOf(u"Review"_s)});
        else
            notifier.showReminder(firing);
        QTRY_COMPARE_WITH_TIMEOUT(summaries.size(), 1,
                                  DesktopNotifications::answerMilliseconds + callMilliseconds);
        QCOMPARE(summaries.constFirst(),
                 together ? Reminders::togetherSummary({firing, firingOf(u"Review"_s)})
                          : Reminders::summary(firing.stored.reminder));
        // Reminders fired together come with no single reminder to set again, hence the null; one
        // alone is passed along whole.
        QCOMPARE(reminders.constFirst(),
                 together ? std::nullopt : std::optional(firing.stored.reminder));
        QCOMPARE(m_service->notified.size(), 0);
    }

    void theChimesFailureOnTheSameNotificationsIsNoReminders()
    {
        // The run's one proxy serves the chime too: a chime no service
        // takes is not handed to the window as a reminder.
        m_bus.withdraw();
        ReminderNotifier notifier(*m_location, m_clock, *m_notifications);
        QSignalSpy unseen(&notifier, &ReminderNotifier::unseen);
        QSignalSpy failed(m_notifications->show(u"@800"_s, u"20:00 in Berlin"_s,
                                                DesktopNotifications::Kind::Chime),
                          &ShownNotification::failed);
        // The chime's failure is over before the reminder is shown, so a chime handed on as a
        // reminder would be counted first: two signals instead of one, with the chime's summary at
        // the front.
        QVERIFY(failed.wait(DesktopNotifications::answerMilliseconds + callMilliseconds));
        // A reminder shown after it, failing in turn, is the one handed on.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"no notification service took"_s));
        notifier.showReminder(firingOf(u"Standup"_s));
        QVERIFY(unseen.wait(DesktopNotifications::answerMilliseconds + callMilliseconds));
        QCOMPARE(unseen.size(), 1);
        QCOMPARE(unseen.constFirst().constFirst().toString(),
                 Reminders::summary(firingOf(u"Standup"_s).stored.reminder));
    }
};

QTEST_GUILESS_MAIN(TestReminderNotifier)
#include "tst_remindernotifier.moc"

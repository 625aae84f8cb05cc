// The chime of the hundred beats as the desktop's notification service gets
// it, on a session bus of the test's own with a service of the test's own
// that records every call: at each whole hundred of the shared count on the
// run's basis, and no wait at all while it is off.
#include "chime.h"
#include "clockevents.h"
#include "currentbasis.h"
#include "currentchime.h"
#include "currentlocation.h"
#include "desktopnotifications.h"
#include "hundredchime.h"
#include "recordingservice.h"
#include "settingsstore.h"
#include "tempstore.h"

#include <QDateTime>
#include <QTest>

#include <chrono>
#include <memory>

using namespace Qt::StringLiterals;

class TestHundredChime : public QObject
{
    Q_OBJECT

    NotificationBus m_bus;
    std::unique_ptr<RecordingService> m_service;
    std::unique_ptr<DesktopNotifications> m_notifications;

private Q_SLOTS:
    void initTestCase()
    {
        if (!PrivateBus::available())
            QSKIP("no dbus-daemon to run a bus of the test's own");
        QVERIFY2(m_bus.start(), "the test's own bus starts, and both connections are up");
    }

    void init()
    {
        m_service = std::make_unique<RecordingService>();
        QVERIFY(m_bus.offer(*m_service));
        m_notifications = std::make_unique<DesktopNotifications>(m_bus.clientBus());
    }

    void cleanup()
    {
        m_notifications.reset();
        m_bus.withdraw();
        m_service.reset();
    }

    void cleanupTestCase() { QVERIFY(m_bus.stop()); }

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
        CurrentChime setting;
        setting.restore();
        const HundredChime chime(location, currentBasis, setting, clockEvents, clock,
                                 *m_notifications);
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
        CurrentChime setting;
        HundredChime chime(
            location, basis, setting, clockEvents, [] { return std::chrono::system_clock::now(); },
            *m_notifications);
        // Never chosen: no wait at all.
        QCOMPARE(chime.nextChime(), std::nullopt);
        QVERIFY(SettingsStore::save(SettingsStore::chimeKey, Chime::onText));
        chime.reload();
        QVERIFY(chime.nextChime());
        QVERIFY(SettingsStore::save(SettingsStore::chimeKey, Chime::offText));
        chime.reload();
        QCOMPARE(chime.nextChime(), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestHundredChime)
#include "tst_hundredchime.moc"

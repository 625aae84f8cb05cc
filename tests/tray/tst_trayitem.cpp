#include "clockevents.h"
#include "currentbasis.h"
#include "currentlocation.h"
#include "tempstore.h"
#include "trayitem.h"

#include <QAction>
#include <QDateTime>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <chrono>
#include <memory>

using namespace Qt::StringLiterals;
using std::chrono::system_clock;

namespace {

system_clock::time_point utc(const QString &isoUtc)
{
    const QDateTime moment = QDateTime::fromString(isoUtc, Qt::ISODate);
    Q_ASSERT(moment.isValid());
    return system_clock::time_point(std::chrono::milliseconds(moment.toMSecsSinceEpoch()));
}

QString utcText(std::optional<system_clock::time_point> moment)
{
    if (!moment)
        return QString();
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(moment->time_since_epoch());
    return QDateTime::fromMSecsSinceEpoch(milliseconds.count(), Qt::UTC)
        .toString(Qt::ISODateWithMs);
}

// The computer's clock as the test sets it: Berlin's in winter, an hour
// ahead of UTC, with no summer time.
Clock::Reading berlinReadingAt(std::time_t moment)
{
    const QDateTime local = QDateTime::fromSecsSinceEpoch(moment, Qt::UTC).addSecs(3600);
    return Clock::Reading{local.time(), 0, local.date()};
}

} // namespace

// The item's count, tooltip and renewals, offscreen and with no panel: what
// it shows is what it would put in a tray. A clock of the test's own says
// the moment; the waits between renewals are the real ones, worked out
// from that clock.
class TestTrayItem : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void showsTheCountAndTooltipOfTheMoment_data();
    void showsTheCountAndTooltipOfTheMoment();
    void renewsAtTheNextChange();
    void newCityRenewsAtOnce();
    void clockEventRenewsAtOnce();
    void basisChosenInTheMenuRenewsAtOnce();
    void basisChosenElsewhereChecksTheMenu();

private:
    TrayItem &startAt(const QString &isoUtc);

    QTemporaryDir m_config;
    std::unique_ptr<TempStore> m_store;
    std::unique_ptr<CurrentLocation> m_location;
    std::unique_ptr<CurrentBasis> m_basis;
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<ClockEvents> m_clockEvents;
    std::unique_ptr<TrayItem> m_item;
    system_clock::time_point m_now;
};

void TestTrayItem::initTestCase()
{
    // The menu's Start at login reads the autostart folder: the test's own.
    QVERIFY(m_config.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
}

void TestTrayItem::init()
{
    m_store = std::make_unique<TempStore>();
    m_store->storeLocation(u"Europe"_s, u"Berlin"_s, u"60"_s);
    m_location = std::make_unique<CurrentLocation>();
    m_location->restore();
    m_basis = std::make_unique<CurrentBasis>();
    m_basis->restore();
    m_window = std::make_unique<QWidget>();
    m_clockEvents = std::make_unique<ClockEvents>();
}

void TestTrayItem::cleanup()
{
    m_item.reset();
    m_clockEvents.reset();
    m_window.reset();
    m_basis.reset();
    m_location.reset();
    m_store.reset();
}

TrayItem &TestTrayItem::startAt(const QString &isoUtc)
{
    m_now = utc(isoUtc);
    m_item = std::make_unique<TrayItem>(
        *m_location, *m_basis, *m_window, [] {}, [] {}, *m_clockEvents, &berlinReadingAt,
        [this] { return m_now; });
    return *m_item;
}

void TestTrayItem::showsTheCountAndTooltipOfTheMoment_data()
{
    QTest::addColumn<QString>("nowUtc");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("nextUtc");

    QTest::newRow("an afternoon, just before a change")
        << u"2026-12-25T12:00:43.700Z"_s << u"500"_s << u"500 beats in Berlin, 13:00"_s
        << u"Berlin, Europe: 13:00\nBiel Mean Time @542"_s << u"2026-12-25T12:00:44.000Z"_s;
    QTest::newRow("half a beat rounds to the even count")
        << u"2026-12-25T18:00:00.000Z"_s << u"750"_s << u"750 beats in Berlin, 19:00"_s
        << u"Berlin, Europe: 19:00\nBiel Mean Time @792"_s << u"2026-12-25T18:00:44.000Z"_s;
    QTest::newRow("after midnight in Berlin the count is below 0")
        << u"2026-12-25T23:30:00.000Z"_s << u"-21"_s << u"-21 beats in Berlin, 00:30"_s
        << u"Berlin, Europe: 00:30\nBiel Mean Time @21"_s << u"2026-12-25T23:30:29.000Z"_s;
}

void TestTrayItem::showsTheCountAndTooltipOfTheMoment()
{
    QFETCH(QString, nowUtc);
    QFETCH(QString, count);
    QFETCH(QString, title);
    QFETCH(QString, place);
    QFETCH(QString, nextUtc);

    const TrayItem &item = startAt(nowUtc);
    QCOMPARE(item.countText(), count);
    QCOMPARE(item.toolTipTitle(), title);
    QCOMPARE(item.toolTipText(), place);
    QCOMPARE(utcText(item.nextRenewal()), utcText(utc(nextUtc)));
}

void TestTrayItem::renewsAtTheNextChange()
{
    // A few tenths of a second before the change by the test's clock: the
    // item sleeps that long, and by then the test's clock has moved on.
    const TrayItem &item = startAt(u"2026-12-25T12:00:43.700Z"_s);
    QCOMPARE(item.countText(), u"500"_s);
    m_now = utc(u"2026-12-25T12:00:44.000Z"_s);
    QTRY_COMPARE(item.countText(), u"501"_s);
    // Berlin's clock from the change to the second before the next one.
    QCOMPARE(item.toolTipTitle(), u"501 beats in Berlin, 13:00\u201313:02"_s);
    QCOMPARE(item.toolTipText(), u"Berlin, Europe: 13:00\u201313:02\nBiel Mean Time @542"_s);
    QCOMPARE(utcText(item.nextRenewal()), utcText(utc(u"2026-12-25T12:02:10.000Z"_s)));
}

void TestTrayItem::newCityRenewsAtOnce()
{
    const TrayItem &item = startAt(u"2026-12-25T12:00:43.700Z"_s);
    QVERIFY(m_location->confirm(u"Europe"_s, u"Helsinki"_s));
    QCOMPARE(item.countText(), u"459"_s);
    QCOMPARE(item.toolTipTitle(), u"459 beats in Helsinki, 13:00\u201313:01"_s);
    QCOMPARE(item.toolTipText(), u"Helsinki, Europe: 13:00\u201313:01\nBiel Mean Time @500"_s);
}

void TestTrayItem::clockEventRenewsAtOnce()
{
    // The clock set an hour and more on, as after a wake from sleep.
    const TrayItem &item = startAt(u"2026-12-25T12:00:43.700Z"_s);
    m_now = utc(u"2026-12-25T18:00:00.000Z"_s);
    Q_EMIT m_clockEvents->changed();
    QCOMPARE(item.countText(), u"750"_s);
    QCOMPARE(item.toolTipText(), u"Berlin, Europe: 19:00\nBiel Mean Time @792"_s);
    QCOMPARE(utcText(item.nextRenewal()), utcText(utc(u"2026-12-25T18:00:44.000Z"_s)));
}

void TestTrayItem::basisChosenInTheMenuRenewsAtOnce()
{
    const TrayItem &item = startAt(u"2026-12-25T18:00:00.000Z"_s);
    QAction *bielMeanTime = m_window->findChild<QAction *>(u"bielMeanTimeAction"_s);
    QVERIFY(bielMeanTime);
    QVERIFY(bielMeanTime->isCheckable());
    QVERIFY(!bielMeanTime->isChecked());
    bielMeanTime->trigger();
    QCOMPARE(m_basis->basis(), CountBasis::Basis::BielMeanTime);
    QCOMPARE(m_store->stored(SettingsStore::basisKey), u"BMT"_s);
    // 18:00 UTC is 19:00 in Biel, 791.67 beats; the count changes next a
    // second past 792.5 beats, 19:01:12 in Biel, which goes to the even 792.
    QCOMPARE(item.countText(), u"792"_s);
    QCOMPARE(item.toolTipTitle(), u"792 beats in Berlin, 19:00\u201319:01"_s);
    QCOMPARE(item.toolTipText(), u"Berlin, Europe: 19:00\u201319:01\nUTC @750"_s);
    QCOMPARE(utcText(item.nextRenewal()), utcText(utc(u"2026-12-25T18:01:13.000Z"_s)));

    bielMeanTime->trigger();
    QCOMPARE(m_basis->basis(), CountBasis::Basis::Utc);
    QCOMPARE(m_store->stored(SettingsStore::basisKey), u"UTC"_s);
    QCOMPARE(item.countText(), u"750"_s);
}

void TestTrayItem::basisChosenElsewhereChecksTheMenu()
{
    const TrayItem &item = startAt(u"2026-12-25T12:00:43.700Z"_s);
    QAction *bielMeanTime = m_window->findChild<QAction *>(u"bielMeanTimeAction"_s);
    QVERIFY(bielMeanTime);
    m_basis->choose(CountBasis::Basis::BielMeanTime);
    QVERIFY(bielMeanTime->isChecked());
    QCOMPARE(item.countText(), u"542"_s);
    // The run's basis is not the user's choice: nothing is saved.
    QCOMPARE(m_store->stored(SettingsStore::basisKey), QString());
    m_basis->choose(CountBasis::Basis::Utc);
    QVERIFY(!bielMeanTime->isChecked());
    QCOMPARE(item.countText(), u"500"_s);
}

QTEST_MAIN(TestTrayItem)
#include "tst_trayitem.moc"

#include "clockevents.h"
#include "currentbasis.h"
#include "currentchime.h"
#include "currentlocation.h"
#include "reminders.h"
#include "scopedzone.h"
#include "settingsstore.h"
#include "tempstore.h"
#include "trayitem.h"
#include "trayparts.h"

#include <QAction>
#include <QDateTime>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <chrono>
#include <memory>

using namespace Qt::StringLiterals;
using std::chrono::system_clock;

namespace {

// Takes the tests' own literals only: a text that does not parse stops a debug build at the
// assertion. The milliseconds are kept, which the moments just before a change need.
system_clock::time_point utc(const QString &isoUtc)
{
    const QDateTime moment = QDateTime::fromString(isoUtc, Qt::ISODate);
    Q_ASSERT(moment.isValid());
    return system_clock::time_point(std::chrono::milliseconds(moment.toMSecsSinceEpoch()));
}

// Moments are compared as text so that a failure shows readable times. No moment gives an empty
// string, which never equals a real one.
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
    // The hour is added to a UTC time, so the time zone of the machine running the test has no
    // part in it. 23:30 UTC reads as 00:30 on the next date.
    const QDateTime local = QDateTime::fromSecsSinceEpoch(moment, Qt::UTC).addSecs(3600);
    return Clock::Reading{local.time(), 0, local.date()};
}

// The same moment as a plain number, the form Reminders::at takes.
std::int64_t milliseconds(const QString &isoUtc)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(utc(isoUtc).time_since_epoch())
        .count();
}

// The Reminders submenu as the user reads it: each entry's caption, a
// submenu's by its title, a separator as an empty one.
QStringList captionsOf(const QMenu &menu)
{
    QStringList captions;
    const QList<QAction *> actions = menu.actions();
    // An entry that opens a submenu is captioned by that menu's title, so its action's text is not
    // used. A separator has no text and gives the empty string the expected lists hold.
    for (const QAction *action : actions)
        captions.append(action->menu() ? action->menu<QMenu *>()->title() : action->text());
    return captions;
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
    void toolTipSaysTheComputersZoneIsNotTheCitys();
    void basisChosenInTheMenuRenewsAtOnce();
    void basisChosenElsewhereChecksTheMenu();
    void remindersListedWithTheirMoments_data();
    void remindersListedWithTheirMoments();
    void noReminderListedAsNone();
    void removeTakesTheReminderOutOfStoreAndList();
    void addOpensTheMeetWindow();
    void listFollowsTheStoreAsTheMenuOpens();
    void chimeEntrySavesItsChoice_data();
    void chimeEntrySavesItsChoice();
    void chimeChosenElsewhereChecksTheEntryAsTheMenuOpens();
    void menuListsTheWindowsActionsInTheirOrder();

private:
    TrayItem &startAt(const QString &isoUtc);
    // Looks the submenu up anew at each call, and needs startAt to have been called, since the
    // item makes it.
    QMenu &remindersMenu() const;

    QTemporaryDir m_config;
    std::unique_ptr<TempStore> m_store;
    std::unique_ptr<CurrentLocation> m_location;
    std::unique_ptr<CurrentBasis> m_basis;
    std::unique_ptr<CurrentChime> m_chime;
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<ClockEvents> m_clockEvents;
    std::unique_ptr<TrayItem> m_item;
    // The item's clock. It is read at each call, so a test moves time on by assigning here.
    system_clock::time_point m_now;
    int m_meetOpened = 0;
};

void TestTrayItem::initTestCase()
{
    // The menu's Start at login reads the autostart folder: the test's own.
    QVERIFY(m_config.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
    // A reminder removed tells the Tempelo that fires them: none of the
    // user's, which listens in the user's runtime folder.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_config.path()));
    // The computer's zone is Berlin's, as the test's clock is, so that the
    // tooltip has no word to say of a zone that is not the city's.
    qputenv("TZ", "Europe/Berlin");
}

void TestTrayItem::init()
{
    m_store = std::make_unique<TempStore>();
    m_store->storeLocation(u"Europe"_s, u"Berlin"_s, u"60"_s);
    m_location = std::make_unique<CurrentLocation>();
    m_location->restore();
    m_basis = std::make_unique<CurrentBasis>();
    m_basis->restore();
    m_chime = std::make_unique<CurrentChime>();
    m_chime->restore();
    m_window = std::make_unique<QWidget>();
    m_clockEvents = std::make_unique<ClockEvents>();
}

void TestTrayItem::cleanup()
{
    m_item.reset();
    m_clockEvents.reset();
    m_window.reset();
    m_chime.reset();
    m_basis.reset();
    m_location.reset();
    m_store.reset();
}

TrayItem &TestTrayItem::startAt(const QString &isoUtc)
{
    m_now = utc(isoUtc);
    m_meetOpened = 0;
    const WindowActions &actions = windowActionsOf(*m_window, *m_basis, [this] { ++m_meetOpened; });
    m_item = std::make_unique<TrayItem>(TrayItem::Parts{.location = *m_location,
                                                        .basis = *m_basis,
                                                        .chime = *m_chime,
                                                        .window = *m_window,
                                                        .actions = sharedActions(actions),
                                                        .clockEvents = *m_clockEvents,
                                                        .readAt = &berlinReadingAt,
                                                        .now = [this] { return m_now; }});
    return *m_item;
}

QMenu &TestTrayItem::remindersMenu() const
{
    auto *menu = m_window->findChild<QMenu *>(u"remindersMenu"_s);
    Q_ASSERT(menu);
    return *menu;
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
        << u"Biel Mean Time @542"_s << u"2026-12-25T12:00:44.000Z"_s;
    // On Biel Mean Time the beat begun: 791.67 is @791.
    QTest::newRow("half a beat rounds to the even count")
        << u"2026-12-25T18:00:00.000Z"_s << u"750"_s << u"750 beats in Berlin, 19:00"_s
        << u"Biel Mean Time @791"_s << u"2026-12-25T18:00:44.000Z"_s;
    QTest::newRow("after midnight in Berlin the count is below 0")
        << u"2026-12-25T23:30:00.000Z"_s << u"-21"_s << u"-21 beats in Berlin, 00:30"_s
        << u"Biel Mean Time @20"_s << u"2026-12-25T23:30:29.000Z"_s;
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
    QCOMPARE(item.toolTipText(), u"Biel Mean Time @542"_s);
    QCOMPARE(utcText(item.nextRenewal()), utcText(utc(u"2026-12-25T12:02:10.000Z"_s)));
}

void TestTrayItem::newCityRenewsAtOnce()
{
    const TrayItem &item = startAt(u"2026-12-25T12:00:43.700Z"_s);
    QVERIFY(m_location->confirm(u"Europe"_s, u"Helsinki"_s));
    QCOMPARE(item.countText(), u"459"_s);
    QCOMPARE(item.toolTipTitle(), u"459 beats in Helsinki, 13:00\u201313:01"_s);
    // The computer's clock stays on Berlin's zone, an hour behind
    // Helsinki's: the tooltip says so.
    QCOMPARE(item.toolTipText(),
             u"Biel Mean Time @500\nThis computer's clock is "
             "on Europe/Berlin; Helsinki is an hour ahead, so the count is 42 beats off: choose a "
             "city of this computer's time zone in Setup"_s);
}

void TestTrayItem::clockEventRenewsAtOnce()
{
    // The clock set an hour and more on, as after a wake from sleep.
    const TrayItem &item = startAt(u"2026-12-25T12:00:43.700Z"_s);
    m_now = utc(u"2026-12-25T18:00:00.000Z"_s);
    Q_EMIT m_clockEvents->changed();
    QCOMPARE(item.countText(), u"750"_s);
    QCOMPARE(item.toolTipText(), u"Biel Mean Time @791"_s);
    QCOMPARE(utcText(item.nextRenewal()), utcText(utc(u"2026-12-25T18:00:44.000Z"_s)));
}

void TestTrayItem::toolTipSaysTheComputersZoneIsNotTheCitys()
{
    // A computer left on UTC, with Berlin chosen: the count is off by
    // Berlin's hour, and the tooltip says so beneath the time, where a
    // panel shows the text; the title stays the count's.
    const ScopedZone zone("UTC");
    const TrayItem &item = startAt(u"2026-12-25T12:00:43.700Z"_s);
    QCOMPARE(item.toolTipTitle(), u"500 beats in Berlin, 13:00"_s);
    QCOMPARE(item.toolTipText(),
             u"Biel Mean Time @542\nThis computer's clock is on UTC; Berlin "
             "is an hour ahead, so the count is 42 beats off: choose a city of this computer's "
             "time zone in Setup"_s);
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
    // 18:00 UTC is 19:00 in Biel, 791.67 beats, the beat @791 begun; @792
    // begins at 792 beats, 19:00:28.8 in Biel, and shows from its whole
    // second on.
    QCOMPARE(item.countText(), u"791"_s);
    QCOMPARE(item.toolTipTitle(), u"791 beats in Berlin, 19:00"_s);
    QCOMPARE(item.toolTipText(), u"UTC @750"_s);
    QCOMPARE(utcText(item.nextRenewal()), utcText(utc(u"2026-12-25T18:00:29.000Z"_s)));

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
    // The check mark has to follow the basis without this counting as a click in the menu.
    // 13:00:43 in Biel is 542.16 beats, hence 542.
    m_basis->choose(CountBasis::Basis::BielMeanTime);
    QVERIFY(bielMeanTime->isChecked());
    QCOMPARE(item.countText(), u"542"_s);
    // The run's basis is not the user's choice: nothing is saved.
    QCOMPARE(m_store->stored(SettingsStore::basisKey), QString());
    m_basis->choose(CountBasis::Basis::Utc);
    QVERIFY(!bielMeanTime->isChecked());
    QCOMPARE(item.countText(), u"500"_s);
}

void TestTrayItem::remindersListedWithTheirMoments_data()
{
    QTest::addColumn<QList<Reminders::Reminder>>("reminders");
    QTest::addColumn<QStringList>("captions");
    // 18:00 UTC is @750 and 19:00 in Berlin on Sunday; 06:00 UTC the next day is @250 and 07:00 on
    // Monday.
    const Reminders::Reminder standup =
        Reminders::at(milliseconds(u"2027-01-10T18:00:00.000Z"_s), u"Standup"_s);
    const Reminders::Reminder early =
        Reminders::at(milliseconds(u"2027-01-11T06:00:00.000Z"_s), {});
    QTest::newRow("one, with its text and Berlin's time")
        << QList{standup} << QStringList{u"@750 Standup, Sun 19:00"_s, QString(), u"Add..."_s};
    // Added with the later one first, so the order of the list must come from the moments and not
    // from the order of adding.
    QTest::newRow("two, in the order of their moments, one without a text")
        << QList{early, standup}
        << QStringList{u"@750 Standup, Sun 19:00"_s, u"@250, Mon 07:00"_s, QString(), u"Add..."_s};
    // Qt takes a single ampersand in a menu caption as the mark of a shortcut key, so a real one
    // is doubled in the title.
    QTest::newRow("a text's ampersand shown as one")
        << QList{Reminders::at(milliseconds(u"2027-01-10T18:00:00.000Z"_s), u"R&D"_s)}
        << QStringList{u"@750 R&&D, Sun 19:00"_s, QString(), u"Add..."_s};
    // 17:00 UTC is 18:00 in Biel, three quarters of the day and so @750. The item itself counts on
    // UTC here, where that moment is about @708: a reminder keeps the basis it was set on.
    QTest::newRow("set on Biel Mean Time, its count as set")
        << QList{Reminders::at(milliseconds(u"2027-01-10T17:00:00.000Z"_s), u"Standup"_s,
                               Reminders::Basis::BielMeanTime)}
        << QStringList{u"@750 Standup, Sun 18:00"_s, QString(), u"Add..."_s};
}

void TestTrayItem::remindersListedWithTheirMoments()
{
    QFETCH(QList<Reminders::Reminder>, reminders);
    QFETCH(QStringList, captions);
    for (const Reminders::Reminder &reminder : std::as_const(reminders))
        QVERIFY(Reminders::add(reminder));
    // The reminders are stored before the item is made, which lists them as it starts.
    startAt(u"2027-01-10T12:00:00.000Z"_s);
    QCOMPARE(captionsOf(remindersMenu()), captions);
    const QMenu *first = remindersMenu().actions().constFirst()->menu<QMenu *>();
    QVERIFY(first);
    QCOMPARE(captionsOf(*first), QStringList{u"Remove"_s});
}

void TestTrayItem::noReminderListedAsNone()
{
    startAt(u"2027-01-10T12:00:00.000Z"_s);
    QCOMPARE(captionsOf(remindersMenu()), (QStringList{u"No reminders"_s, QString(), u"Add..."_s}));
    // The entry only informs, so it cannot be clicked. The separator and Add stay below it as in a
    // filled list.
    QVERIFY(!remindersMenu().actions().constFirst()->isEnabled());
}

void TestTrayItem::removeTakesTheReminderOutOfStoreAndList()
{
    QVERIFY(
        Reminders::add(Reminders::at(milliseconds(u"2027-01-10T18:00:00.000Z"_s), u"Standup"_s)));
    QVERIFY(Reminders::add(Reminders::at(milliseconds(u"2027-01-11T06:00:00.000Z"_s), u"Early"_s)));
    startAt(u"2027-01-10T12:00:00.000Z"_s);
    QMenu *standup = remindersMenu().actions().constFirst()->menu<QMenu *>();
    QVERIFY(standup);
    standup->actions().constFirst()->trigger();
    // The store is checked with no wait: the reminder is gone from it when the trigger returns.
    const QList<Reminders::Stored> left = Reminders::read();
    QCOMPARE(left.size(), 1);
    QCOMPARE(left.constFirst().reminder.text, u"Early"_s);
    // The list may be rebuilt later, once the clicked submenu is done with, so this one is waited
    // for. The submenu's pointer should not be used past this point.
    QTRY_COMPARE(captionsOf(remindersMenu()),
                 (QStringList{u"@250 Early, Mon 07:00"_s, QString(), u"Add..."_s}));
}

void TestTrayItem::addOpensTheMeetWindow()
{
    startAt(u"2027-01-10T12:00:00.000Z"_s);
    // Add is the last entry whatever the list holds, and it reaches the window through the
    // callback given in startAt.
    remindersMenu().actions().constLast()->trigger();
    QCOMPARE(m_meetOpened, 1);
}

void TestTrayItem::listFollowsTheStoreAsTheMenuOpens()
{
    startAt(u"2027-01-10T12:00:00.000Z"_s);
    // Set elsewhere, by --remind say: the tick of the count does not read it.
    QVERIFY(
        Reminders::add(Reminders::at(milliseconds(u"2027-01-10T18:00:00.000Z"_s), u"Standup"_s)));
    Q_EMIT m_clockEvents->changed();
    QCOMPARE(remindersMenu().actions().constFirst()->text(), u"No reminders"_s);
    auto *menu = m_window->findChild<QMenu *>(u"trayMenu"_s);
    QVERIFY(menu);
    // Emitted by hand, as there is no panel to open the menu from. The signal is the whole tray
    // menu's, and the submenu must be up to date when it returns.
    Q_EMIT menu->aboutToShow();
    QCOMPARE(captionsOf(remindersMenu()),
             (QStringList{u"@750 Standup, Sun 19:00"_s, QString(), u"Add..."_s}));
}

void TestTrayItem::chimeEntrySavesItsChoice_data()
{
    QTest::addColumn<int>("clicks");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<QString>("stored");
    // With no click nothing is written, so the stored text is empty. Turning the chime off again
    // writes off, which differs from never having chosen.
    QTest::newRow("off unless chosen") << 0 << false << QString();
    QTest::newRow("one click turns it on") << 1 << true << u"on"_s;
    QTest::newRow("a second turns it off again") << 2 << false << u"off"_s;
}

void TestTrayItem::chimeEntrySavesItsChoice()
{
    QFETCH(int, clicks);
    QFETCH(bool, checked);
    QFETCH(QString, stored);
    startAt(u"2027-01-10T12:00:00.000Z"_s);
    QAction *chime = m_window->findChild<QAction *>(u"chimeAction"_s);
    QVERIFY(chime);
    QVERIFY(chime->isCheckable());
    for (int i = 0; i < clicks; ++i)
        chime->trigger();
    QCOMPARE(chime->isChecked(), checked);
    QCOMPARE(m_store->stored(SettingsStore::chimeKey), stored);
}

void TestTrayItem::chimeChosenElsewhereChecksTheEntryAsTheMenuOpens()
{
    startAt(u"2027-01-10T12:00:00.000Z"_s);
    QAction *chime = m_window->findChild<QAction *>(u"chimeAction"_s);
    QVERIFY(chime);
    // Written straight to the store, which does not tell the item. The entry catches up when the
    // menu's opening makes it read the setting again.
    QVERIFY(SettingsStore::save(SettingsStore::chimeKey, u"on"_s));
    auto *menu = m_window->findChild<QMenu *>(u"trayMenu"_s);
    QVERIFY(menu);
    Q_EMIT menu->aboutToShow();
    QVERIFY(chime->isChecked());
}

void TestTrayItem::menuListsTheWindowsActionsInTheirOrder()
{
    startAt(u"2027-01-10T12:00:00.000Z"_s);
    auto *menu = m_window->findChild<QMenu *>(u"trayMenu"_s);
    QVERIFY(menu);
    // Meet..., Setup..., the check entries between two separators with the
    // tray's own among them, and Exit last.
    QCOMPARE(captionsOf(*menu),
             (QStringList{u"Show Tempelo"_s, u"&Meet..."_s, u"&Setup..."_s, QString(),
                          u"Reminders"_s, u"Start at login"_s, u"Count from &Biel Mean Time"_s,
                          u"Chime every hundred beats"_s, QString(), u"E&xit"_s}));
    // The very actions the window's context menu lists, not copies.
    auto *actions = m_window->findChild<WindowActions *>();
    QVERIFY(actions);
    const QList<QAction *> listed = menu->actions();
    QCOMPARE(listed.at(1), &actions->meet());
    QCOMPARE(listed.at(2), &actions->setup());
    QCOMPARE(listed.at(6), &actions->bielMeanTime());
    QCOMPARE(listed.constLast(), &actions->exit());
}

// Widgets and menus need a full QApplication, which this macro makes.
QTEST_MAIN(TestTrayItem)
#include "tst_trayitem.moc"

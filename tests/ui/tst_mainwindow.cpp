/*
 * Drives the main window through a fixture that stands in for its surroundings: tests write a
 * location to the settings store, start the window, then set the fixture's time and trigger ticks
 * by hand. What is expected is read back from the beat display, the title, the tooltip, the Setup
 * dialog and the raw bytes of the store. The store has to be filled before start(), since the
 * window takes its location and basis from it there. A changed time shows up after a tick, a clock
 * event or a new showing of the window. Expected counts are seconds since midnight divided by 86.4
 * and rounded.
 */
#include "scopedzone.h"
#include "windowfixture.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QTextDocumentFragment>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The context menu's check entry for the basis, wherever the menu puts it.
QAction &basisAction(const QWidget &window)
{
    // The entry is told apart by being checkable, not by its text or place. A second checkable
    // entry put ahead of it in the menu would be returned here instead.
    const QList<QAction *> actions = window.actions();
    const auto found = std::find_if(actions.cbegin(), actions.cend(),
                                    [](const QAction *action) { return action->isCheckable(); });
    // The search needs a window that carries at least one checkable action; the dereference below
    // relies on it.
    Q_ASSERT(found != actions.cend());
    return **found;
}

// A tooltip's text as the user reads it, whatever markup wraps it.
QString readToolTip(const QString &toolTip)
{
    // An empty tooltip comes out as an empty text, so a test can compare with QString() to say
    // that no warning is shown.
    return QTextDocumentFragment::fromHtml(toolTip).toPlainText();
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data fills the table for the slot
// of the same name without the ending. Helpers therefore belong in the plain private section, or
// they would be run as tests too.
class TestMainWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test and, where there is a table, before each of its rows, so that no row
    // sees the window or the changed time of the row before.
    void init() { m_fixture = std::make_unique<WindowFixture>(); }
    // Runs after a failed test as well, so a test that returns early at a failed check still gives
    // its fixture up before the next one is made.
    void cleanup() { m_fixture.reset(); }

    void firstStartStaysBlank();
    void restoresSavedLocationAtStart();
    void startsFromPartlyOrWronglySavedLocations_data();
    void startsFromPartlyOrWronglySavedLocations();
    void eachTickShowsTheCurrentCount();
    void timerTicksEveryThreeSeconds();
    void clockEventShowsTheCountAtOnce();
    void hiddenWindowRestsAndShowsTheCountAtOnceAgain();
    void windowHiddenBeforeItShowedRests();
    void utcCityShowsItsCount();
    void summerTimeShowsTheWorldsCount();
    void confirmingACityMendsAnOffsetThatIsNotANumber();
    void wholeCountFitsTheDisplay_data();
    void wholeCountFitsTheDisplay();
    void screenReaderHearsTheCount_data();
    void screenReaderHearsTheCount();
    void toolTipSaysTheComputersZoneIsNotTheCitys_data();
    void toolTipSaysTheComputersZoneIsNotTheCitys();
    void toolTipFollowsTheCityConfirmed();

    void setupOnEmptyStoreSelectsEuropeBerlin();
    void setupSelectsSavedLocationAgainWhileOpen();
    void setupWithNamesTheTableDoesNotKnow_data();
    void setupWithNamesTheTableDoesNotKnow();
    void exitClosesBothWindowsAndSavesNothing_data();
    void exitClosesBothWindowsAndSavesNothing();

    void windowLayout();
    void keyboard();

    void contextMenuHoldsMeetSetupExitAndTheBasis();
    void basisSwitchedFromTheContextMenuRenewsTheTitle();
    void restoresSavedBasisAtStart_data();
    void restoresSavedBasisAtStart();
    void basisForTheRunIsCheckedAndNotSaved();

private:
    // Opens the window's context menu as a right click does, and clicks the
    // entry with that text once the menu is on the screen.
    void clickContextMenuEntry(MainWindow &window, const QString &text);

    // Empty between tests. What a test gets from it, such as the window reference returned by
    // start(), is meant for that one test and not to be kept in a member.
    std::unique_ptr<WindowFixture> m_fixture;
};

// With nothing saved the offset reads 0, yet no count appears: a 0 that was not stored is no
// location. The store must also stay empty, so neither the start nor a tick may write defaults.
void TestMainWindow::firstStartStaysBlank()
{
    MainWindow &window = m_fixture->start();
    QVERIFY(!m_fixture->dialog());
    QCOMPARE(m_fixture->offsetText(), u"0"_s);
    QCOMPARE(window.windowTitle(), u"Tempelo V1.2"_s);
    QCOMPARE(m_fixture->beatDisplay(), QString());
    m_fixture->tick();
    QCOMPARE(window.windowTitle(), u"Tempelo V1.2"_s);
    QCOMPARE(m_fixture->beatDisplay(), QString());
    QVERIFY(m_fixture->storeIsEmpty());
}

void TestMainWindow::restoresSavedLocationAtStart()
{
    m_fixture->storeLocation(u"Europe"_s, u"Berlin"_s, u"60"_s);
    // Taken before start(), so that a write made while restoring the location would show in the
    // comparison at the end.
    const QByteArray before = m_fixture->storeBytes();
    MainWindow &window = m_fixture->start();

    // A saved location makes the dialog exist from the start, hidden and with the names already
    // chosen. Asking for its visibility has to wait until it is known not to be null.
    SetupWindow *dialog = m_fixture->dialog();
    QVERIFY(dialog);
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->continentText(), u"Europe"_s);
    QCOMPARE(dialog->cityText(), u"Berlin"_s);
    QCOMPARE(m_fixture->offsetText(), u"60"_s);
    // The hidden offset label shows the offset, though nothing reads it.
    QCOMPARE(m_fixture->mainControl<QLabel>("offsetLabel")->text(), u"60"_s);
    // The first count is there before the window is first shown.
    QCOMPARE(m_fixture->beatDisplay(), u"542"_s);
    // 14:00 in Berlin at an offset of 60 minutes is 13:00 UTC: 46800 seconds / 86.4 = 541.67,
    // rounded to 542.
    QCOMPARE(window.windowTitle(), u"542 Beats (Tempelo V1.2)"_s);
    QCOMPARE(m_fixture->storeBytes(), before);
}

// An empty text in a row stands for a value that is missing or not shown. Names must match the
// table exactly, and a city counts only within its own continent. The offset is the stored one
// where the names fit or are simply absent, and 0 where they contradict the table.
void TestMainWindow::startsFromPartlyOrWronglySavedLocations_data()
{
    QTest::addColumn<QString>("continent");
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("offset");
    QTest::addColumn<bool>("dialogCreated");
    QTest::addColumn<QString>("continentShown");
    QTest::addColumn<QString>("cityShown");
    QTest::addColumn<QString>("offsetHeld");
    QTest::addColumn<QString>("count"); // at 14:00:00

    // A missing city falls back to the first one of the continent, but the stored offset is kept
    // and gives a count.
    QTest::newRow("continent without city") << u"Europe"_s << QString() << u"60"_s << true
                                            << u"Europe"_s << u"Amsterdam"_s << u"60"_s << u"542"_s;
    // Without any name no dialog is made, yet the offset is enough for a count: 14:00 less 9 hours
    // is 05:00 UTC, 18000 / 86.4 = 208.33, shown as 208.
    QTest::newRow("offset alone") << QString() << QString() << u"540"_s << false << QString()
                                  << QString() << u"540"_s << u"208"_s;
    QTest::newRow("unknown continent") << u"Atlantis"_s << u"Berlin"_s << u"60"_s << true
                                       << QString() << QString() << u"0"_s << QString();
    QTest::newRow("continent in other case") << u"europe"_s << u"Berlin"_s << u"60"_s << true
                                             << QString() << QString() << u"0"_s << QString();
    // The continent is kept and shows its first city, while the offset drops to 0 and the count
    // stays blank; Tokyo's 540 must not be counted under another city's name.
    QTest::newRow("city of another continent")
        << u"Europe"_s << u"Tokyo"_s << u"540"_s << true << u"Europe"_s << u"Amsterdam"_s << u"0"_s
        << QString();
    QTest::newRow("city without continent") << QString() << u"Berlin"_s << u"60"_s << true
                                            << QString() << QString() << u"0"_s << QString();
    // The text is held as it was stored, not replaced by 0; it merely gives no count.
    QTest::newRow("offset not a number") << u"Europe"_s << u"Berlin"_s << u"abc"_s << true
                                         << u"Europe"_s << u"Berlin"_s << u"abc"_s << QString();
    // Differs from the next row only in the store: here the 0 stands in for a missing value and
    // brings no count, there it was saved as London's offset and brings 583.
    QTest::newRow("offset missing") << u"Europe"_s << u"Berlin"_s << QString() << true
                                    << u"Europe"_s << u"Berlin"_s << u"0"_s << QString();
    QTest::newRow("UTC city") << u"Europe"_s << u"London"_s << u"0"_s << true << u"Europe"_s
                              << u"London"_s << u"0"_s << u"583"_s;
}

void TestMainWindow::startsFromPartlyOrWronglySavedLocations()
{
    QFETCH(QString, continent);
    QFETCH(QString, city);
    QFETCH(QString, offset);
    QFETCH(bool, dialogCreated);
    QFETCH(QString, continentShown);
    QFETCH(QString, cityShown);
    QFETCH(QString, offsetHeld);
    QFETCH(QString, count);

    m_fixture->storeLocation(continent, city, offset);
    const QByteArray before = m_fixture->storeBytes();
    MainWindow &window = m_fixture->start();

    QCOMPARE(m_fixture->dialog() != nullptr, dialogCreated);
    // In the row without a dialog the expected names are left unchecked; the comparison above has
    // already failed the row if a dialog is there or missing against expectation.
    if (SetupWindow *dialog = m_fixture->dialog()) {
        QVERIFY(!dialog->isVisible());
        QCOMPARE(dialog->continentText(), continentShown);
        QCOMPARE(dialog->cityText(), cityShown);
    }
    QCOMPARE(m_fixture->offsetText(), offsetHeld);
    QCOMPARE(m_fixture->beatDisplay(), count);
    // Title and display go together: a blank display leaves the bare program name, without the
    // word Beats.
    QCOMPARE(window.windowTitle(),
             count.isEmpty() ? u"Tempelo V1.2"_s : count + u" Beats (Tempelo V1.2)"_s);
    // The ticks go on and never bring a count where the start brought none.
    m_fixture->tick();
    QCOMPARE(m_fixture->beatDisplay(), count);
    QCOMPARE(m_fixture->storeBytes(), before);
}

void TestMainWindow::eachTickShowsTheCurrentCount()
{
    m_fixture->storeLocation(u"Europe"_s, u"Berlin"_s, u"60"_s);
    MainWindow &window = m_fixture->start();
    m_fixture->now = QTime(12, 0, 0);
    m_fixture->tick();
    QCOMPARE(m_fixture->beatDisplay(), u"458"_s);
    QCOMPARE(window.windowTitle(), u"458 Beats (Tempelo V1.2)"_s);
    // Shortly after the location's midnight the count is 0, without a sign.
    m_fixture->now = QTime(0, 59, 59);
    m_fixture->tick();
    // One second before 01:00 at an offset of 60 minutes is -1 second, or -0.01 beats. It rounds
    // to zero from below, which must not come out as "-0".
    QCOMPARE(m_fixture->beatDisplay(), u"0"_s);
}

void TestMainWindow::clockEventShowsTheCountAtOnce()
{
    // A clock set, a wake from sleep or a new time zone is shown without
    // waiting for the next tick.
    m_fixture->storeLocation(u"Europe"_s, u"Berlin"_s, u"60"_s);
    MainWindow &window = m_fixture->start();
    QCOMPARE(m_fixture->beatDisplay(), u"542"_s);
    m_fixture->now = QTime(12, 0, 0);
    // The signal is raised by hand and the display is read right after it, with no event loop in
    // between, so the window has to renew its count within the handler.
    Q_EMIT m_fixture->clockEvents().changed();
    QCOMPARE(m_fixture->beatDisplay(), u"458"_s);
    QCOMPARE(window.windowTitle(), u"458 Beats (Tempelo V1.2)"_s);
}

void TestMainWindow::timerTicksEveryThreeSeconds()
{
    m_fixture->storeLocation(u"Europe"_s, u"Berlin"_s, u"60"_s);
    MainWindow &window = m_fixture->start();
    auto *timer = m_fixture->mainControl<QTimer>("tickTimer");
    // The timer already runs although this test has not shown the window.
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 3000);
    QVERIFY(!timer->isSingleShot());

    // One real tick: also while the window is minimized.
    window.showMinimized();
    m_fixture->now = QTime(12, 0, 0);
    // The wait must be longer than one interval of 3000 ms; 4000 leaves a second to spare. Noon in
    // Berlin is 11:00 UTC: 39600 / 86.4 = 458.33. The title is checked since it is what remains in
    // view of a minimized window.
    QTRY_COMPARE_WITH_TIMEOUT(window.windowTitle(), u"458 Beats (Tempelo V1.2)"_s, 4000);
}

// Put away in the tray, the window does not wake every three seconds;
// shown again, it has the count of that moment, not of when it was hidden.
void TestMainWindow::hiddenWindowRestsAndShowsTheCountAtOnceAgain()
{
    m_fixture->storeLocation(u"Europe"_s, u"Berlin"_s, u"60"_s);
    MainWindow &window = m_fixture->start();
    auto *timer = m_fixture->mainControl<QTimer>("tickTimer");
    QVERIFY(timer);
    window.show();
    // The window has to be really on the screen first, so that the hide() below is a change from
    // shown to hidden; the test after the next line of cases covers hiding without it.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.hide();
    QVERIFY(!window.isVisible());
    QVERIFY(!timer->isActive());
    m_fixture->now = QTime(12, 0, 0);
    window.show();
    // No tick is triggered between show() and this check: showing the window must itself renew the
    // count, and the timer is started again on top of that.
    QCOMPARE(m_fixture->beatDisplay(), u"458"_s);
    QCOMPARE(window.windowTitle(), u"458 Beats (Tempelo V1.2)"_s);
    QVERIFY(timer->isActive());
}

void TestMainWindow::windowHiddenBeforeItShowedRests()
{
    // As the panel's item puts the window away at the start.
    m_fixture->storeLocation(u"Europe"_s, u"Berlin"_s, u"60"_s);
    MainWindow &window = m_fixture->start();
    auto *timer = m_fixture->mainControl<QTimer>("tickTimer");
    window.hide();
    // start() leaves the timer running before the window is first shown, so hide() has to stop it
    // even though the window was not visible.
    QVERIFY(!timer->isActive());
    m_fixture->now = QTime(12, 0, 0);
    window.show();
    QCOMPARE(m_fixture->beatDisplay(), u"458"_s);
    QVERIFY(timer->isActive());
}

void TestMainWindow::utcCityShowsItsCount()
{
    m_fixture->storeLocation(u"Europe"_s, u"Berlin"_s, u"60"_s);
    MainWindow &window = m_fixture->start();
    QCOMPARE(m_fixture->beatDisplay(), u"542"_s);

    // Choosing London must not leave Berlin's count frozen on screen.
    SetupWindow &dialog = window.setupWindow();
    // London is in the continent already selected for Berlin, so choosing the city is enough here.
    QVERIFY(dialog.selectCity(u"London"_s));
    m_fixture->dialogControl<QPushButton>("okButton")->click();
    QCOMPARE(m_fixture->offsetText(), u"0"_s);
    QCOMPARE(m_fixture->beatDisplay(), u"542"_s); // renewed by the next tick
    m_fixture->tick();
    // An offset of 0 that the user confirmed is a real one: 14:00 UTC is 50400 / 86.4 = 583.33. If
    // 0 were taken to mean "no location", the display would keep 542.
    QCOMPARE(m_fixture->beatDisplay(), u"583"_s);
    QCOMPARE(window.windowTitle(), u"583 Beats (Tempelo V1.2)"_s);
}

void TestMainWindow::summerTimeShowsTheWorldsCount()
{
    // Sydney in December: the clock shows 15:08 on summer time, an hour
    // ahead of the standard time the table's offset is for; 04:08 UTC.
    m_fixture->storeLocation(u"Australia"_s, u"Sydney"_s, u"600"_s);
    m_fixture->now = QTime(15, 8, 0);
    // The shift is in seconds and comes off the clock's time along with the table's offset in
    // minutes: 15:08 less 10 hours less 1 hour is 04:08 UTC, 14880 / 86.4 = 172.2.
    m_fixture->summerShift = 3600;
    MainWindow &window = m_fixture->start();
    QCOMPARE(m_fixture->beatDisplay(), u"172"_s);
    QCOMPARE(window.windowTitle(), u"172 Beats (Tempelo V1.2)"_s);

    // Back on standard time the same wall-clock time is an hour later.
    m_fixture->summerShift = 0;
    m_fixture->tick();
    // Without the shift 15:08 is 05:08 UTC: 18480 / 86.4 = 213.9, shown as 214.
    QCOMPARE(m_fixture->beatDisplay(), u"214"_s);
}

void TestMainWindow::confirmingACityMendsAnOffsetThatIsNotANumber()
{
    m_fixture->storeLocation(u"Europe"_s, u"Berlin"_s, u"sixty"_s);
    MainWindow &window = m_fixture->start();
    // A tick alone must not mend the offset; the display stays blank until the city is confirmed.
    m_fixture->tick();
    QCOMPARE(m_fixture->beatDisplay(), QString());

    m_fixture->mainControl<QPushButton>("setupButton")->click();
    // OK is pressed without choosing anything. Confirming Berlin as it stands takes the offset
    // from the table and writes it over the stored "sixty".
    m_fixture->dialogControl<QPushButton>("okButton")->click();
    QCOMPARE(m_fixture->offsetText(), u"60"_s);
    QCOMPARE(m_fixture->stored(u"zone"_s), u"60"_s);
    m_fixture->tick();
    QCOMPARE(m_fixture->beatDisplay(), u"542"_s);
    QCOMPARE(window.windowTitle(), u"542 Beats (Tempelo V1.2)"_s);
}

// The rows go to the ends of what offset and time can give. Highest: 23:59:59 plus 10 hours is
// 122399 seconds, 1416.65 beats. Lowest: midnight less 12 hours 45 minutes is -45900 seconds,
// -531.25 beats, where the sign takes up room as well.
void TestMainWindow::wholeCountFitsTheDisplay_data()
{
    QTest::addColumn<QString>("offset");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("count");

    QTest::newRow("three digits") << u"60"_s << QTime(14, 0, 0) << u"542"_s;
    QTest::newRow("highest") << u"-600"_s << QTime(23, 59, 59) << u"1417"_s;
    QTest::newRow("lowest") << u"765"_s << QTime(0, 0, 0) << u"-531"_s;
    // An offset no city has still gives a count that must fit: 86399 + 45745 * 60 = 2831099
    // seconds, divided by 86.4 is 32767.35, five digits.
    QTest::newRow("beyond the table") << u"-45745"_s << QTime(23, 59, 59) << u"32767"_s;
}

void TestMainWindow::wholeCountFitsTheDisplay()
{
    QFETCH(QString, offset);
    QFETCH(QTime, time);
    QFETCH(QString, count);

    auto *display = m_fixture->startShowing(offset, time);
    QCOMPARE(display->text(), count);
    // The label keeps its place and size for each count; room for a longer one has to come from a
    // smaller font.
    QCOMPARE(display->geometry(), QRect(18, 0, 115, 57));
    const qreal width = display->contentsRect().width();
    QVERIFY(QFontMetricsF(display->font()).horizontalAdvance(count) <= width);
    QVERIFY(display->font().bold());
    // The large size is given up only where the count would not fit.
    QFont large = display->font();
    large.setPointSizeF(42.75);
    // Up to three characters the large size is required without measuring. Longer counts keep it
    // if they fit, so a font with narrow digits may pass with either branch.
    if (count.size() <= 3 || QFontMetricsF(large).horizontalAdvance(count) <= width)
        QCOMPARE(display->font().pointSizeF(), 42.75);
    else
        QVERIFY(display->font().pointSizeF() < 42.75);
}

void TestMainWindow::screenReaderHearsTheCount_data()
{
    QTest::addColumn<QString>("offset");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("spoken");

    QTest::newRow("many") << u"60"_s << QTime(14, 0, 0) << u"542 beats"_s;
    QTest::newRow("zero") << u"60"_s << QTime(0, 59, 59) << u"0 beats"_s;
    QTest::newRow("one") << u"0"_s << QTime(0, 1, 27) << u"1 beat"_s;
    QTest::newRow("minus one") << u"60"_s << QTime(0, 58, 33) << u"-1 beat"_s;
    QTest::newRow("negative") << u"540"_s << QTime(8, 0, 0) << u"-42 beats"_s;
}

void TestMainWindow::screenReaderHearsTheCount()
{
    QFETCH(QString, offset);
    QFETCH(QTime, time);
    QFETCH(QString, spoken);

    auto *display = m_fixture->startShowing(offset, time);
    // Qt keeps and owns the interface, so it is not deleted here.
    QAccessibleInterface *heard = QAccessible::queryAccessibleInterface(display);
    // The name stays the same while the count changes in the description, so a reader can tell
    // what the control is apart from what it shows.
    QCOMPARE(heard->text(QAccessible::Name), u"Beat count"_s);
    QCOMPARE(heard->text(QAccessible::Description), spoken);
}

void TestMainWindow::toolTipSaysTheComputersZoneIsNotTheCitys_data()
{
    QTest::addColumn<QByteArray>("computer");
    QTest::addColumn<QString>("continent");
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("offset");
    QTest::addColumn<QString>("toolTip");

    // 9 hours are 32400 seconds, and 32400 / 86.4 gives the 375 beats of the text.
    QTest::newRow("a computer left on UTC, Tokyo chosen")
        << "UTC"_ba << u"Asia"_s << u"Tokyo"_s << u"540"_s
        << u"This computer's clock is on UTC; Tokyo is 9 hours ahead, so the count is 375 beats "
           "off: choose a city of this computer's time zone in Setup"_s;
    // What matters is the offset and not the zone's name: Seoul and Tokyo differ in name but give
    // the same count, so no warning is due.
    QTest::newRow("a laptop carried to Seoul's zone from Tokyo's: the same offsets all year")
        << "Asia/Seoul"_ba << u"Asia"_s << u"Tokyo"_s << u"540"_s << QString();
    QTest::newRow("the city's own zone")
        << "Asia/Tokyo"_ba << u"Asia"_s << u"Tokyo"_s << u"540"_s << QString();
}

void TestMainWindow::toolTipSaysTheComputersZoneIsNotTheCitys()
{
    QFETCH(QByteArray, computer);
    QFETCH(QString, continent);
    QFETCH(QString, city);
    QFETCH(QString, offset);
    QFETCH(QString, toolTip);

    // Set before start(), since the tooltip is read straight after it without a tick. The name's
    // bytes belong to a variable declared earlier, which therefore outlives the zone object.
    const ScopedZone zone(computer.constData());
    m_fixture->storeLocation(continent, city, offset);
    MainWindow &window = m_fixture->start();
    QCOMPARE(readToolTip(window.toolTip()), toolTip);
    // The count's own controls have none of their own: the window's shows
    // over the digits and the buttons alike.
    QCOMPARE(m_fixture->mainControl<QLabel>("countLabel")->toolTip(), QString());
}

void TestMainWindow::toolTipFollowsTheCityConfirmed()
{
    const ScopedZone zone("Asia/Tokyo");
    m_fixture->storeLocation(u"Asia"_s, u"Tokyo"_s, u"540"_s);
    MainWindow &window = m_fixture->start();
    QCOMPARE(readToolTip(window.toolTip()), QString());
    window.openSetup();
    // The continent comes first, as the cities on offer are those of the selected continent.
    QVERIFY(m_fixture->dialog()->selectContinent(u"Europe"_s));
    QVERIFY(m_fixture->dialog()->selectCity(u"UTC/GMT"_s));
    m_fixture->dialogControl<QPushButton>("okButton")->click();
    QCOMPARE(readToolTip(window.toolTip()),
             u"This computer's clock is on Asia/Tokyo; UTC/GMT is 9 hours behind, so the count is "
             "375 beats off: choose a city of this computer's time zone in Setup"_s);
    // A change of the computer's zone is one of the clock's events; an
    // open Setup says it afresh beside the city chosen there.
    window.openSetup();
    QVERIFY(m_fixture->dialog()->selectContinent(u"Asia"_s));
    QVERIFY(m_fixture->dialog()->selectCity(u"Tokyo"_s));
    auto *cities = m_fixture->dialogControl<QComboBox>("cityList");
    QCOMPARE(readToolTip(cities->toolTip()), QString());
    // A second zone inside the first one's scope: it is destroyed first, so the two are undone in
    // the reverse order of being set.
    const ScopedZone utc("UTC");
    Q_EMIT m_fixture->clockEvents().changed();
    // The window judges by the confirmed city, UTC/GMT, which now agrees with the computer. The
    // dialog judges by Tokyo, chosen but not confirmed, so the same event clears one tooltip and
    // fills the other.
    QCOMPARE(readToolTip(window.toolTip()), QString());
    QCOMPARE(readToolTip(cities->toolTip()),
             u"This computer's clock is on UTC; Tokyo is 9 hours ahead, so the count is 375 beats "
             "off: choose a city of this computer's time zone in Setup"_s);
    // The chosen city also carries an icon in the list, so the warning can be seen without
    // hovering over it.
    QVERIFY(!cities->itemIcon(cities->currentIndex()).isNull());
}

// Berlin is only a proposal here: the offset stays 0 and nothing is stored until OK is pressed.
void TestMainWindow::setupOnEmptyStoreSelectsEuropeBerlin()
{
    MainWindow &window = m_fixture->start();
    window.show();
    m_fixture->mainControl<QPushButton>("setupButton")->click();

    SetupWindow *dialog = m_fixture->dialog();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->continentText(), u"Europe"_s);
    QCOMPARE(dialog->cityText(), u"Berlin"_s);
    // Pins the number of European cities in the table; adding or removing one means changing it
    // here.
    QCOMPARE(m_fixture->dialogControl<QComboBox>("cityList")->count(), 24);
    QCOMPARE(m_fixture->offsetText(), u"0"_s);
    QVERIFY(m_fixture->storeIsEmpty());

    // Cancel afterwards leaves the store as empty as it was.
    m_fixture->dialogControl<QPushButton>("cancelButton")->click();
    WindowFixture::settle();
    QVERIFY(!m_fixture->dialog());
    QVERIFY(m_fixture->storeIsEmpty());
}

// A second click on Setup while the dialog is open throws away choices not yet confirmed and goes
// back to the stored location.
void TestMainWindow::setupSelectsSavedLocationAgainWhileOpen()
{
    m_fixture->storeLocation(u"Asia"_s, u"Tokyo"_s, u"540"_s);
    m_fixture->start();
    auto *setup = m_fixture->mainControl<QPushButton>("setupButton");
    setup->click();
    SetupWindow *dialog = m_fixture->dialog();
    QVERIFY(dialog->selectContinent(u"Europe"_s));
    QVERIFY(dialog->selectCity(u"Paris"_s));

    setup->click();
    // The same dialog has to be reused; a second one would leave two open over one location.
    QCOMPARE(m_fixture->dialog(), dialog);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->continentText(), u"Asia"_s);
    QCOMPARE(dialog->cityText(), u"Tokyo"_s);
    QCOMPARE(m_fixture->offsetText(), u"540"_s);
}

// Opening Setup fills in what the start leaves blank. An unknown continent gives Europe and
// Berlin. A known one whose city does not fit gives its first city. With no continent Europe is
// taken, but the stored Tokyo is then looked for there and not found, hence Amsterdam and not
// Berlin.
void TestMainWindow::setupWithNamesTheTableDoesNotKnow_data()
{
    QTest::addColumn<QString>("continent");
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("continentShown");
    QTest::addColumn<QString>("cityShown");

    QTest::newRow("unknown continent") << u"Atlantis"_s << u"Tokyo"_s << u"Europe"_s << u"Berlin"_s;
    QTest::newRow("city of another continent")
        << u"Asia"_s << u"Berlin"_s << u"Asia"_s << u"Abu Dhabi"_s;
    // The blank after the name is part of the test: names are compared as stored, not trimmed, so
    // this is not Perth.
    QTest::newRow("unknown city") << u"Australia"_s << u"Perth "_s << u"Australia"_s
                                  << u"Adelaide"_s;
    QTest::newRow("no continent, a city elsewhere")
        << QString() << u"Tokyo"_s << u"Europe"_s << u"Amsterdam"_s;
}

void TestMainWindow::setupWithNamesTheTableDoesNotKnow()
{
    QFETCH(QString, continent);
    QFETCH(QString, city);
    QFETCH(QString, continentShown);
    QFETCH(QString, cityShown);

    m_fixture->storeLocation(continent, city, u"60"_s);
    const QByteArray before = m_fixture->storeBytes();
    m_fixture->start();
    auto *setup = m_fixture->mainControl<QPushButton>("setupButton");
    setup->click();
    SetupWindow *dialog = m_fixture->dialog();
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->continentText(), continentShown);
    QCOMPARE(dialog->cityText(), cityShown);

    // Also when the user had chosen another city meanwhile.
    QVERIFY(dialog->selectCity(dialog->findChild<QComboBox *>(u"cityList"_s)->itemText(1)));
    // The second click has to arrive at the same fallback as the first, and neither may write the
    // mended names to the store.
    setup->click();
    QCOMPARE(dialog->cityText(), cityShown);
    QCOMPARE(m_fixture->storeBytes(), before);
}

// Both ways out must do the same: the button inside the window and the close box, which the test
// imitates with close().
void TestMainWindow::exitClosesBothWindowsAndSavesNothing_data()
{
    QTest::addColumn<bool>("byExitButton");
    QTest::newRow("exit button") << true;
    QTest::newRow("close box") << false;
}

void TestMainWindow::exitClosesBothWindowsAndSavesNothing()
{
    QFETCH(bool, byExitButton);
    m_fixture->storeLocation(u"Europe"_s, u"Berlin"_s, u"60"_s);
    const QByteArray before = m_fixture->storeBytes();
    MainWindow &window = m_fixture->start();
    window.show();
    m_fixture->mainControl<QPushButton>("setupButton")->click();
    // Leaves a choice unconfirmed, so that the comparison of the store at the end would catch an
    // exit that saves it.
    QVERIFY(m_fixture->dialog()->selectContinent(u"Asia"_s));

    if (byExitButton)
        m_fixture->mainControl<QPushButton>("exitButton")->click();
    else
        window.close();

    QVERIFY(!window.isVisible());
    QVERIFY(!m_fixture->dialog());
    // The window object outlives its closing, so the timer can still be asked; it must not go on
    // ticking for a closed window.
    QVERIFY(!m_fixture->mainControl<QTimer>("tickTimer")->isActive());
    QCOMPARE(m_fixture->storeBytes(), before);
}

void TestMainWindow::windowLayout()
{
    MainWindow &window = m_fixture->start();
    QCOMPARE(window.size(), QSize(214, 67));
    // Equal minimum and maximum make the size fixed, which fits the missing maximize button below.
    QCOMPARE(window.minimumSize(), window.maximumSize());
    QCOMPARE(window.geometry().topLeft(), QPoint(179, 246));
    QVERIFY(!(window.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(window.windowFlags() & Qt::WindowMinimizeButtonHint);
    QCOMPARE(window.palette().color(QPalette::Window), QColor(192, 192, 192));
    QVERIFY(!window.windowIcon().isNull());

    // Each rectangle is left, top, width and height within the window.
    const struct
    {
        const char *name;
        QRect place;
    } controls[] = {{"countLabel", {18, 0, 115, 57}},
                    {"setupButton", {138, 8, 73, 25}},
                    {"exitButton", {138, 40, 73, 25}},
                    {"offsetLabel", {0, 8, 61, 17}}};
    for (const auto &control : controls)
        QCOMPARE(m_fixture->mainControl<QWidget>(control.name)->geometry(), control.place);
    // The window is not shown in this test, so isVisible() would be false for each control.
    // isVisibleTo() asks whether the label would appear together with the window.
    QVERIFY(!m_fixture->mainControl<QLabel>("offsetLabel")->isVisibleTo(&window));
    QCOMPARE(m_fixture->mainControl<QPushButton>("setupButton")->text(), u"S&etup..."_s);
    QCOMPARE(m_fixture->mainControl<QPushButton>("exitButton")->text(), u"E&xit"_s);
    QCOMPARE(m_fixture->mainControl<QLabel>("countLabel")->accessibleName(), u"Beat count"_s);
    // The first entry spells out std::pair so that the list's type can be deduced; the second
    // follows it. The spoken names must be free of the ampersand that marks the mnemonic in the
    // button texts.
    for (const auto &[name, spoken] :
         {std::pair{"setupButton", u"Setup..."_s}, {"exitButton", u"Exit"_s}}) {
        QAccessibleInterface *button =
            QAccessible::queryAccessibleInterface(m_fixture->mainControl<QWidget>(name));
        QCOMPARE(button->text(QAccessible::Name), spoken);
    }
}

void TestMainWindow::keyboard()
{
    m_fixture->storeLocation(u"Europe"_s, u"Berlin"_s, u"60"_s);
    MainWindow &window = m_fixture->start();
    window.show();
    QApplication::setActiveWindow(&window);
    // focusWidget() gives nothing while no window of the application is active, so the checks
    // below have to wait for this.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto *setup = m_fixture->mainControl<QPushButton>("setupButton");
    auto *exit = m_fixture->mainControl<QPushButton>("exitButton");
    QCOMPARE(QApplication::focusWidget(), setup);
    QTest::keyClick(&window, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), exit);
    // The second Tab comes back to Setup: the two buttons are the only stops, and neither the
    // count nor the hidden label takes the focus.
    QTest::keyClick(&window, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), setup);

    // Escape does nothing; Enter presses the focused button.
    QSignalSpy setupClicks(setup, &QPushButton::clicked);
    QSignalSpy exitClicks(exit, &QPushButton::clicked);
    QTest::keyClick(&window, Qt::Key_Escape);
    QVERIFY(window.isVisible());
    // The dialog exists here although it was not opened, because a location was stored before the
    // start.
    QVERIFY(!m_fixture->dialog()->isVisible());
    QTest::keyClick(setup, Qt::Key_Return);
    QCOMPARE(setupClicks.count(), 1);
    QVERIFY(m_fixture->dialog()->isVisible());

    // Alt+E opens setup, Alt+X exits; a mnemonic shows the button pressed
    // for a moment before it clicks.
    QApplication::setActiveWindow(&window);
    // Opening Setup may have taken the activation away, and the mnemonics work only in the active
    // window.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_E, Qt::AltModifier);
    // The spy has counted since Return was pressed, so this click is the second.
    QTRY_COMPARE(setupClicks.count(), 2);
    QTest::keyClick(&window, Qt::Key_X, Qt::AltModifier);
    QTRY_COMPARE(exitClicks.count(), 1);
    QVERIFY(!window.isVisible());
}

void TestMainWindow::clickContextMenuEntry(MainWindow &window, const QString &text)
{
    // Set from inside the menu's loop and read after sendEvent() has returned, by which time the
    // menu is closed again.
    bool clicked = false;
    // The menu runs its own loop until an entry is chosen: the click comes
    // from within it.
    QTimer::singleShot(0, &window, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        // With no menu open there is nothing to click; the flag stays false and the check at the
        // end reports it.
        if (!menu)
            return;
        for (QAction *action : menu->actions()) {
            // Ampersands are taken out, so callers give the text as it is read: "Exit" finds
            // "E&xit".
            if (QString(action->text()).remove(u'&') == text) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                clicked = true;
                return;
            }
        }
        // No entry matched. Without closing the menu its loop would go on waiting and the test
        // would hang instead of failing.
        menu->close();
    });
    const QPoint inside = window.rect().center();
    // The event needs the point twice: in the window's coordinates and on the screen, where the
    // menu opens.
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, inside, window.mapToGlobal(inside));
    QCoreApplication::sendEvent(&window, &rightClick);
    // A failure here returns from this helper alone. The calling test is marked as failed but goes
    // on with its next line.
    QVERIFY2(clicked, qPrintable(u"no entry "_s + text + u" in the context menu"_s));
}

void TestMainWindow::contextMenuHoldsMeetSetupExitAndTheBasis()
{
    MainWindow &window = m_fixture->start();
    QCOMPARE(window.contextMenuPolicy(), Qt::ActionsContextMenu);
    // Separators are written as "-", so that one comparison covers the texts, their order and the
    // grouping.
    QStringList texts;
    for (const QAction *action : window.actions())
        texts.append(action->isSeparator() ? u"-"_s : action->text());
    QCOMPARE(texts, (QStringList{u"&Meet..."_s, u"&Setup..."_s, u"-"_s,
                                 u"Count from &Biel Mean Time"_s, u"-"_s, u"E&xit"_s}));
    QVERIFY(basisAction(window).isCheckable());
    QVERIFY(!basisAction(window).isChecked());

    window.show();
    // The menu is opened over the window, so the window has to be on the screen before the first
    // right click.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    clickContextMenuEntry(window, u"Meet..."_s);
    // The fixture counts the requests, so the check also catches an entry that fires twice.
    QCOMPARE(m_fixture->meetOpened, 1);
    clickContextMenuEntry(window, u"Setup..."_s);
    QVERIFY(m_fixture->dialog());
    QTRY_VERIFY(m_fixture->dialog()->isVisible());
    clickContextMenuEntry(window, u"Exit"_s);
    QVERIFY(!window.isVisible());
}

// Unlike a newly confirmed city, which waits for the next tick, a switched basis changes title and
// display at once; the tick further down only shows that the new basis lasts.
void TestMainWindow::basisSwitchedFromTheContextMenuRenewsTheTitle()
{
    m_fixture->storeLocation(u"Europe"_s, u"Berlin"_s, u"60"_s);
    // Berlin's 14:00 in winter is 13:00 UTC and 14:00 in Biel.
    MainWindow &window = m_fixture->start();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.windowTitle(), u"542 Beats (Tempelo V1.2)"_s);

    clickContextMenuEntry(window, u"Count from Biel Mean Time"_s);
    // The basis moves the start of the day by one hour: the same moment is counted as 14:00
    // instead of 13:00, 50400 / 86.4 = 583.33.
    QCOMPARE(window.windowTitle(), u"583 Beats (Tempelo V1.2)"_s);
    QCOMPARE(m_fixture->beatDisplay(), u"583"_s);
    QCOMPARE(m_fixture->stored(SettingsStore::basisKey), u"BMT"_s);
    QVERIFY(basisAction(window).isChecked());
    // The location stays as it was saved.
    QCOMPARE(m_fixture->stored(SettingsStore::cityKey), u"Berlin"_s);
    m_fixture->tick();
    QCOMPARE(window.windowTitle(), u"583 Beats (Tempelo V1.2)"_s);

    clickContextMenuEntry(window, u"Count from Biel Mean Time"_s);
    QCOMPARE(window.windowTitle(), u"542 Beats (Tempelo V1.2)"_s);
    // Switching back writes "UTC" and does not remove the key.
    QCOMPARE(m_fixture->stored(SettingsStore::basisKey), u"UTC"_s);
    QVERIFY(!basisAction(window).isChecked());
}

void TestMainWindow::restoresSavedBasisAtStart_data()
{
    QTest::addColumn<QString>("saved"); // empty: no key
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("checked");

    QTest::newRow("nothing saved") << QString() << u"542 Beats (Tempelo V1.2)"_s << false;
    QTest::newRow("UTC saved") << u"UTC"_s << u"542 Beats (Tempelo V1.2)"_s << false;
    QTest::newRow("BMT saved") << u"BMT"_s << u"583 Beats (Tempelo V1.2)"_s << true;
    // A text that is neither of the two known ones counts as UTC. It stays in the store as it is,
    // which the comparison of the bytes checks.
    QTest::newRow("another text saved") << u"Biel"_s << u"542 Beats (Tempelo V1.2)"_s << false;
}

void TestMainWindow::restoresSavedBasisAtStart()
{
    QFETCH(QString, saved);
    QFETCH(QString, title);
    QFETCH(bool, checked);

    m_fixture->storeLocation(u"Europe"_s, u"Berlin"_s, u"60"_s);
    if (!saved.isEmpty()) {
        // Written directly and not through the window. The block ends the object's life, and
        // QSettings writes its changes out then, so the bytes taken below and the start both see
        // the value.
        QSettings store(QSettings::NativeFormat, QSettings::UserScope, SettingsStore::organization);
        store.setValue(SettingsStore::section + u'/' + SettingsStore::basisKey, saved);
    }
    const QByteArray before = m_fixture->storeBytes();
    MainWindow &window = m_fixture->start();
    QCOMPARE(window.windowTitle(), title);
    QCOMPARE(basisAction(window).isChecked(), checked);
    QCOMPARE(m_fixture->storeBytes(), before);
}

// Choosing the basis directly renews the title and the menu's check mark as the menu entry does,
// but leaves the store alone; saving belongs to the choice made in the menu.
void TestMainWindow::basisForTheRunIsCheckedAndNotSaved()
{
    m_fixture->storeLocation(u"Europe"_s, u"Berlin"_s, u"60"_s);
    MainWindow &window = m_fixture->start();
    const QByteArray before = m_fixture->storeBytes();
    m_fixture->basis().choose(CountBasis::Basis::BielMeanTime);
    QCOMPARE(window.windowTitle(), u"583 Beats (Tempelo V1.2)"_s);
    QVERIFY(basisAction(window).isChecked());
    QCOMPARE(m_fixture->storeBytes(), before);
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"

/*
 * Drives the Meet window through its own controls: a test types, clicks or turns the wheel, then
 * compares the moment field, labels, table columns, clipboard and stored settings. TestMeetWindow
 * takes a new MeetFixture before a test or data row and drops it afterwards. The fixture's first
 * open() builds the opener with callbacks into the settings store, the reminders and a settable
 * clock, so stored settings must be in place before it, and control lookups work only after it.
 * Expected numbers follow from a day of 1000 beats, 86.4 seconds to the beat.
 */
#include "clockevents.h"
#include "currentbasis.h"
#include "currentlocation.h"
#include "daylines.h"
#include "meetplan.h"
#include "meetwindow.h"
#include "places.h"
#include "reminders.h"
#include "scopedzone.h"
#include "settingsstore.h"
#include "tempstore.h"
#include "utcmoment.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QCompleter>
#include <QDateEdit>
#include <QDialog>
#include <QFileDialog>
#include <QFontDatabase>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <QTreeWidget>
#include <QWheelEvent>

#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// 2027-03-28 18:00 UTC: @750 for the whole world, 20:00 in Berlin on the
// first day of its summer time.
constexpr auto meetingMoment = std::chrono::sys_days{std::chrono::year{2027} / 3 / 28} + 18h;

} // namespace

// The Meet window as the program makes it: through its opener, at the
// saved location Berlin on a computer set to Berlin's time zone, with a
// clock the test sets and a store of the test's own.
class MeetFixture
{
public:
    // The body runs once the members are built, so this write comes after the zone is set and the
    // TempStore exists. open() loads the location later, through restore().
    MeetFixture() { m_store.storeLocation(u"Europe"_s, u"Berlin"_s, u"60"_s); }

    // Builds the opener on the first call and reuses it on later ones, so a second call in one
    // test asks the same opener again. What a test writes with storeText() has to be there before
    // the first call.
    MeetWindow &open()
    {
        // The opener is made here and not in the constructor, which leaves a test time to store
        // settings or choose a basis before the window reads them.
        if (!m_opener) {
            m_location.restore();
            // The store the program keeps them in, in the test's own folder;
            // the reminders there too, each tell of one counted.
            const MeetKeeping keeping{
                [] { return SettingsStore::read(SettingsStore::meetKey); },
                [](const QString &text) { SettingsStore::save(SettingsStore::meetKey, text); },
                [this](std::int64_t moment, const QString &text, CountBasis::Basis basis) {
                    // A reminder that add() turns down is reported as false and leaves the counter
                    // alone, so remindersTold counts successes and not attempts.
                    if (!Reminders::add(Reminders::at(moment, text, basis)))
                        return false;
                    ++remindersTold;
                    return true;
                },
                [] { return SettingsStore::read(SettingsStore::meetSizeKey); },
                [](const QString &text) { SettingsStore::save(SettingsStore::meetSizeKey, text); }};
            // The clock is a lambda that reads the member `now` at the time of the call. A test
            // can therefore move time on while the window is open. The lambdas hold this fixture's
            // address, so it must stay where it was built.
            m_opener = std::make_unique<MeetOpener>(m_location, m_basis, m_clockEvents, keeping,
                                                    [this] { return now; });
        }
        // The window belongs to the opener; the fixture hands out a reference, which ends with the
        // opener at the latest.
        MeetWindow &window = m_opener->open();
        // The window's keys reach it once it is the active window.
        if (!QTest::qWaitForWindowActive(&window))
            qWarning("the Meet window did not become active");
        // An inactive window gives only a warning: the test goes on, and one that depends on keys
        // or focus then fails at its own comparison, with the warning above it in the log.
        return window;
    }
    // Opens the window on a moment, for the cities named in their order.
    MeetWindow &openOn(const QString &moment, const QStringList &cities)
    {
        // The window must be up before fill(), as the opener may still have to be made. An empty
        // list of cities leaves the rows that open() restored, which several tests use to work
        // with the saved location alone.
        MeetWindow &window = open();
        window.fill(moment, cities);
        return window;
    }

    // Finds a control by object name and type among the window's descendants at any depth. It
    // needs open() to have run, since it goes through m_opener, and it gives null when nothing
    // matches. Dialogs and menus are found the same way, so null also tells that one has gone.
    template <typename Control> Control *control(const char *name) const
    {
        // The object names are the contract between this test and the window: a control renamed
        // there comes back as null here.
        return m_opener->window()->findChild<Control *>(QLatin1StringView(name));
    }
    // The accessors look their control up again on each call and keep no pointer, so they stay
    // right when a test replaces the fixture halfway.
    QLineEdit *momentField() const { return control<QLineEdit>("momentField"); }
    QTreeWidget *cityRows() const { return control<QTreeWidget>("cityRows"); }
    QString shared() const { return control<QLabel>("sharedLabel")->text(); }
    QString momentFault() const { return control<QLabel>("momentFault")->text(); }
    QString reminderNote() const { return control<QLabel>("reminderNote")->text(); }
    // The reminder's dialog, opened by the button's mnemonic as the
    // keyboard opens it; null if none opened.
    QDialog *askReminder() const
    {
        // The key goes to the moment field, yet Alt+E acts on the reminder's button: a mnemonic is
        // a shortcut of the window and works from whichever control has the focus.
        QTest::keyClick(momentField(), Qt::Key_E, Qt::AltModifier);
        // A mnemonic clicks its button a moment after the key.
        if (!QTest::qWaitFor([this] { return control<QDialog>("reminderDialog") != nullptr; }))
            return nullptr;
        // Looked up anew after the wait, which only told that the dialog exists. Callers must
        // check for null before they use the result.
        auto *dialog = control<QDialog>("reminderDialog");
        if (!QTest::qWaitForWindowActive(dialog))
            qWarning("the reminder's dialog did not become active");
        return dialog;
    }
    // The object name of the basis button checked; empty for none.
    QString checkedBasis() const
    {
        // The two basis buttons are the window's radio buttons, so the first one checked settles
        // the answer without a list of names here.
        for (auto *button : m_opener->window()->findChildren<QRadioButton *>()) {
            if (button->isChecked())
                return button->objectName();
        }
        return QString();
    }
    QString copied() const
    {
        // Emptied first, so that text left by an earlier copy can't pass for the result of this
        // click.
        QApplication::clipboard()->clear();
        QTest::mouseClick(control<QPushButton>("copyButton"), Qt::LeftButton);
        return QApplication::clipboard()->text();
    }

    // A column of every row, top to bottom.
    QStringList column(int column) const
    {
        // Reads the cells as shown, without selecting or changing a row. Tests compare whole
        // columns, which checks the number and the order of the rows along with their texts.
        QStringList texts;
        for (int row = 0; row < cityRows()->topLevelItemCount(); ++row)
            texts.append(cityRows()->topLevelItem(row)->text(column));
        return texts;
    }
    // Makes the row current, which is what Delete, Alt+Up, Alt+Down and the remove button work on.
    // The row counts from 0.
    void selectRow(int row) const { cityRows()->setCurrentItem(cityRows()->topLevelItem(row)); }

    // Writes a setting straight into the store, past the window, to stand for what an earlier run
    // left behind. Call it before open().
    void storeText(QLatin1StringView key, const QString &text) const
    {
        // A local QSettings: its destructor writes the value out at the end of this function,
        // before the window comes to read it.
        QSettings store(QSettings::NativeFormat, QSettings::UserScope, SettingsStore::organization);
        // The key is built as section, slash, key. It has to match the way SettingsStore addresses
        // its values, or the window would find nothing saved.
        store.setValue(SettingsStore::section + u'/' + key, text);
    }
    QString stored(QLatin1StringView key) const { return m_store.stored(key); }

    CurrentLocation &location() { return m_location; }
    CurrentBasis &basis() { return m_basis; }
    ClockEvents &clockEvents() { return m_clockEvents; }
    // Dereferences the pointer, so it needs an open() before it, as control() does.
    MeetOpener &opener() { return *m_opener; }

    // Starts at the moment most tests use, which makes 2027-03-28 \"today\" for texts without a
    // date and 18:00 UTC the line between past and future for reminders.
    std::chrono::system_clock::time_point now = meetingMoment;
    int remindersTold = 0;

private:
    // Declared first, so the time zone is set before the other private members are built and is
    // given back after they are gone.
    ScopedZone m_berlin{"Europe/Berlin"};
    TempStore m_store;
    CurrentLocation m_location;
    CurrentBasis m_basis;
    ClockEvents m_clockEvents;
    // Declared last and so destroyed first: the opener was given the location, the basis and the
    // clock events above, and its callbacks reach into this fixture.
    std::unique_ptr<MeetOpener> m_opener;
};

// Qt Test runs the private slots in the order declared here, and calls init() and cleanup() around
// each test function and around each row of a _data table. No test sees the cities, the basis or
// the size that another one set. A function named like a test with _data at its end fills that
// test's table.
class TestMeetWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The window itself isn't opened here, as some tests store settings or choose a basis first.
    void init() { m_fixture = std::make_unique<MeetFixture>(); }
    // Destroys the opener, then the store and the zone, before the next init() builds new ones.
    void cleanup() { m_fixture.reset(); }

    void clickOnAStripMovesTheMoment();
    void wheelStepsABeatOrTen();
    void everyStripIsReadAloud();
    void functionKeysGoToTheSpansThatSuitEveryone();
    void saysWhenNoSpanSuitsEveryone();
    void rowsShowTheirDifference();
    void namesAndHoursFromTheRowsMenu();
    void exportsTheInvitation();
    void escapeClosesTheCompletionFirst();
    void escapeClosesTheDatePopupFirst();
    void keepsItsWidthAsTextsChange();
    void keepsTheSizeTheUserGaveIt();

    void opensOnThePresentMomentAtTheSavedCity();
    void readsTheMomentAsTyped_data();
    void readsTheMomentAsTyped();
    void textThatIsNoMomentKeepsTheRows_data();
    void textThatIsNoMomentKeepsTheRows();
    void keysStepTheMoment_data();
    void keysStepTheMoment();
    void stepsStopAtTheEnds_data();
    void stepsStopAtTheEnds();
    void datePickerTakesTheFieldsRange();
    void longTextIsQuotedShort();
    void nowButtonGoesBackToThePresent();
    void datePickerMovesTheMoment();
    void rowsShowDayNightAndCount();
    void rowsTellOfSummerTimesSwitch_data();
    void rowsTellOfSummerTimesSwitch();
    void dropReordersCities();
    void addsRemovesAndReordersCities();
    void unknownCityIsNamed();
    void completesCitiesAndZones();
    void firstCityIsTheFrame();
    void copiesTheLineForAChat();
    void countsOnTheRunsBasis_data();
    void countsOnTheRunsBasis();
    void basisButtonsConfirmTheChoice_data();
    void basisButtonsConfirmTheChoice();
    void followsABasisChosenElsewhere();
    void secondOpeningGivesTheSameWindow();
    void escapeCloses();
    void restoresSavedCities_data();
    void restoresSavedCities();
    void followsTheSavedLocation();
    void followsTheClocksEvents();
    void keyboardReachesEveryControl();
    void setsTheReminderForTheMomentShown_data();
    void setsTheReminderForTheMomentShown();
    void reminderDialogShowsTheFirstCitysClock();
    void refusesAReminderForAMomentPassed();
    void escapeCancelsTheReminder();

private:
    std::unique_ptr<MeetFixture> m_fixture;
};

// With nothing stored but the location, the window takes the clock's present moment and one row.
// 18:00 UTC is 20:00 in Berlin, at UTC+2 since that morning. The present is written as a wall time
// with seconds, not as a count.
void TestMeetWindow::opensOnThePresentMomentAtTheSavedCity()
{
    MeetWindow &window = m_fixture->open();
    QCOMPARE(window.windowTitle(), u"Meet (Tempelo)"_s);
    QVERIFY(window.isVisible());
    // The moment field must have the focus on opening, so that a user can type a moment at once.
    QCOMPARE(QApplication::focusWidget(), m_fixture->momentField());
    QCOMPARE(m_fixture->momentField()->text(), u"2027-03-28 20:00:00"_s);
    QCOMPARE(m_fixture->column(0), QStringList{u"Berlin, Europe"_s});
    QCOMPARE(m_fixture->shared(), u"2027-03-28@750 · 18:00 UTC"_s);
    QCOMPARE(m_fixture->control<QDateEdit>("dateEdit")->date(), QDate(2027, 3, 28));
}

// Each form of text a user may type, with the line shown for it and Berlin's time. 21:00 in Berlin
// is 19:00 UTC, and 19/24 of 1000 beats is 791.67. @500 is noon UTC, which is 14:00 in Berlin on 2
// April.
void TestMeetWindow::readsTheMomentAsTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shared");
    QTest::addColumn<QString>("berlinTime");

    QTest::newRow("a count, today") << u"@750"_s << u"2027-03-28@750 · 18:00 UTC"_s << u"20:00"_s;
    // Half a beat is 43.2 seconds, so the moment is 18:00:43 UTC. The clock times are cut to the
    // minute and stay at 18:00 and 20:00, while the count shows its two decimals.
    QTest::newRow("a count with a half")
        << u"@750.5"_s << u"2027-03-28@750.50 · 18:00 UTC"_s << u"20:00"_s;
    QTest::newRow("a wall time, today")
        << u"21:00"_s << u"2027-03-28@791.67 · 19:00 UTC"_s << u"21:00"_s;
    QTest::newRow("a count on a date")
        << u"2027-04-02@500"_s << u"2027-04-02@500 · 12:00 UTC"_s << u"14:00"_s;
    QTest::newRow("a wall time on a date after a space")
        << u"2027-03-28 20:00"_s << u"2027-03-28@750 · 18:00 UTC"_s << u"20:00"_s;
    QTest::newRow("a wall time on a date after a T")
        << u"2027-03-28T20:00"_s << u"2027-03-28@750 · 18:00 UTC"_s << u"20:00"_s;
}

// Types key by key and never presses Return, so the window has to read the field as its text
// changes. The field is cleared first because open() has filled it with the present.
void TestMeetWindow::readsTheMomentAsTyped()
{
    QFETCH(QString, typed);
    QFETCH(QString, shared);
    QFETCH(QString, berlinTime);

    m_fixture->open();
    m_fixture->momentField()->clear();
    QTest::keyClicks(m_fixture->momentField(), typed);
    // An empty fault is part of the result: the text was understood, and nothing is left over from
    // the shorter texts that passed through while typing.
    QCOMPARE(m_fixture->momentFault(), QString());
    QCOMPARE(m_fixture->shared(), shared);
    QCOMPARE(m_fixture->column(2), QStringList{berlinTime});
}

// One text for each kind of mistake, with the exact message. The messages name the part that is
// wrong, and for a bare 750 also the text that would work.
void TestMeetWindow::textThatIsNoMomentKeepsTheRows_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("fault");

    QTest::newRow("an hour past 23") << u"25:00"_s << u"25 is no hour; hours go from 0 to 23"_s;
    QTest::newRow("a count without its @") << u"750"_s << u"a count needs an @ before it: @750"_s;
    QTest::newRow("a day no calendar has") << u"2027-02-30@750"_s << u"February 2027 has no 30th"_s;
}

// While the text can't be read, the rows and the shared line keep the last moment that could. The
// values are noted before the typing and compared after it, so this holds whatever half-typed
// texts came between.
void TestMeetWindow::textThatIsNoMomentKeepsTheRows()
{
    QFETCH(QString, typed);
    QFETCH(QString, fault);

    m_fixture->openOn(u"2027-03-28@750"_s, {u"Berlin"_s, u"Sydney"_s});
    const QString shared = m_fixture->shared();
    const QStringList times = m_fixture->column(2);
    m_fixture->momentField()->clear();
    QTest::keyClicks(m_fixture->momentField(), typed);
    QCOMPARE(m_fixture->momentFault(), fault);
    // The same message goes into the field's accessible description, for a user who hears the
    // field and doesn't see the label.
    QCOMPARE(m_fixture->momentField()->accessibleDescription(), fault);
    QCOMPARE(m_fixture->shared(), shared);
    QCOMPARE(m_fixture->column(2), times);
    // Up steps from the last moment read.
    QTest::keyClick(m_fixture->momentField(), Qt::Key_Up);
    // The step starts from @750, the last moment read, and not from the faulty text. It replaces
    // that text by @751, so the message goes too.
    QCOMPARE(m_fixture->momentFault(), QString());
    QCOMPARE(m_fixture->shared(), u"2027-03-28@751 · 18:01 UTC"_s);
}

// One beat is 86.4 seconds, so @751 is 18:01:26 UTC and @749 is 17:58:33, both shown cut to the
// minute. Page Up and Page Down move the date by a day and leave the count as it was.
void TestMeetWindow::keysStepTheMoment_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<QString>("stepped");
    QTest::addColumn<QString>("shared");

    QTest::newRow("Up a beat later") << u"2027-03-28@750"_s << Qt::Key_Up << u"2027-03-28@751"_s
                                     << u"2027-03-28@751 · 18:01 UTC"_s;
    QTest::newRow("Down a beat earlier") << u"2027-03-28@750"_s << Qt::Key_Down
                                         << u"2027-03-28@749"_s << u"2027-03-28@749 · 17:58 UTC"_s;
    QTest::newRow("Page Up a day later") << u"2027-03-28@750"_s << Qt::Key_PageUp
                                         << u"2027-03-29@750"_s << u"2027-03-29@750 · 18:00 UTC"_s;
    QTest::newRow("Page Down a day earlier")
        << u"2027-03-28@750"_s << Qt::Key_PageDown << u"2027-03-27@750"_s
        << u"2027-03-27@750 · 18:00 UTC"_s;
    // A wall time has no beats to step, so the step first turns it into its count: 20:00 in Berlin
    // is @750, and Up makes that @751.
    QTest::newRow("Up from a wall time gives its count and one more")
        << u"2027-03-28 20:00"_s << Qt::Key_Up << u"2027-03-28@751"_s
        << u"2027-03-28@751 · 18:01 UTC"_s;
}

// The field's own text is checked beside the shared line, because a step rewrites what the user
// typed and doesn't just move the moment behind it.
void TestMeetWindow::keysStepTheMoment()
{
    QFETCH(QString, typed);
    QFETCH(Qt::Key, key);
    QFETCH(QString, stepped);
    QFETCH(QString, shared);

    m_fixture->openOn(typed, {u"Berlin"_s});
    QTest::keyClick(m_fixture->momentField(), key);
    QCOMPARE(m_fixture->momentField()->text(), stepped);
    QCOMPARE(m_fixture->shared(), shared);
}

// Steps at both ends of the calendar in Berlin's frame, where the limits are Berlin's own days and
// not UTC's. A step beyond an end lands on the end itself with a message; one that stays within it
// gives no message.
void TestMeetWindow::stepsStopAtTheEnds_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<QString>("stepped");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("shared");

    const QString afterLast = u"Steps stop here: the moment falls after 9999-12-31."_s;
    const QString beforeFirst = u"Steps stop here: the moment falls before 0001-01-01."_s;
    // Berlin's last moment, 23:59:59.999 on 31 December 9999, is @958.33
    // and a third: the hundredth within it.
    QTest::newRow("Up past Berlin's last moment")
        << u"9999-12-31@958.3"_s << Qt::Key_Up << u"9999-12-31@958.33"_s << afterLast
        << u"9999-12-31@958.33 · 22:59 UTC"_s;
    // @999 is 23:58 UTC, which is already past midnight in Berlin at UTC+1. The count typed lies
    // beyond the end, and Up brings it back to the last moment instead of leaving it there.
    QTest::newRow("Up from a count past the last day")
        << u"9999-12-31@999"_s << Qt::Key_Up << u"9999-12-31@958.33"_s << afterLast
        << u"9999-12-31@958.33 · 22:59 UTC"_s;
    QTest::newRow("Page Up past the last day")
        << u"9999-12-31@500"_s << Qt::Key_PageUp << u"9999-12-31@958.33"_s << afterLast
        << u"9999-12-31@958.33 · 22:59 UTC"_s;
    QTest::newRow("Up within the last day")
        << u"9999-12-31@500"_s << Qt::Key_Up << u"9999-12-31@501"_s << QString()
        << u"9999-12-31@501 · 12:01 UTC"_s;
    // Berlin's clock stood 53 minutes 28 seconds ahead of UTC in year 1:
    // its first moment is on the world's last day of the year before,
    // which ISO 8601 calls 0000.
    QTest::newRow("Down from the first day's @000")
        << u"0001-01-01@000"_s << Qt::Key_Down << u"0001-01-01@-1"_s << QString()
        << u"0001-01-01@003.54 · 00:05 UTC"_s;
    // Berlin's first moment is 53:28 before midnight UTC, so 23:06:32 on the day before. The field
    // counts it from 0001-01-01 as @-41.66, an hour of beats below zero. The shared line gives
    // 4.54 beats more than the field's count, 392 seconds, which is what 53:28 lacks to a full
    // hour. The row above has the same gap: -1 in the field, 3.54 in the shared line.
    QTest::newRow("Page Down past the first day")
        << u"0001-01-01@000"_s << Qt::Key_PageDown << u"0001-01-01@-41.66"_s << beforeFirst
        << u"0000-12-31@962.88 · 23:06 UTC"_s;
}

// The fault is empty in rows where the step stays within range, and that is compared as well.
void TestMeetWindow::stepsStopAtTheEnds()
{
    QFETCH(QString, typed);
    QFETCH(Qt::Key, key);
    QFETCH(QString, stepped);
    QFETCH(QString, fault);
    QFETCH(QString, shared);

    m_fixture->openOn(typed, {u"Berlin"_s});
    QTest::keyClick(m_fixture->momentField(), key);
    QCOMPARE(m_fixture->momentField()->text(), stepped);
    QCOMPARE(m_fixture->momentFault(), fault);
    QCOMPARE(m_fixture->shared(), shared);
    // A step further stays at the end, and says so.
    if (!fault.isEmpty()) {
        // Repeats the step only where the first one met an end. The text must not creep on, and
        // the message must stay for as long as the user keeps pressing.
        QTest::keyClick(m_fixture->momentField(), key);
        QCOMPARE(m_fixture->momentField()->text(), stepped);
        QCOMPARE(m_fixture->momentFault(), fault);
    }
}

// QDateEdit has a lower limit of its own, in the year 1752, so the window has to widen the range
// to the one the text field takes. Without that the picker couldn't show a moment in the year 1.
void TestMeetWindow::datePickerTakesTheFieldsRange()
{
    m_fixture->openOn(u"0001-01-01@100"_s, {u"Berlin"_s});
    auto *dateEdit = m_fixture->control<QDateEdit>("dateEdit");
    QCOMPARE(dateEdit->minimumDate(), QDate(1, 1, 1));
    QCOMPARE(dateEdit->maximumDate(), QDate(9999, 12, 31));
    QCOMPARE(dateEdit->date(), QDate(1, 1, 1));
    dateEdit->setFocus();
    // Chosen by hand, because an arrow key changes the section that is current.
    dateEdit->setCurrentSection(QDateTimeEdit::DaySection);
    QTest::keyClick(dateEdit, Qt::Key_Up);
    QCOMPARE(m_fixture->momentField()->text(), u"0001-01-02@100"_s);
    // The first 26 characters end inside \"UTC\" and leave the cities out of the comparison. @100
    // comes out as 104.54, the gap of 392 seconds between a full hour and Berlin's 53:28 in those
    // years; 104.54 beats are 02:30:32 UTC.
    QCOMPARE(m_fixture->copied().left(26), u"0001-01-02@104.54 (02:30 U"_s);
}

// Puts 301 characters into the field in one go. The message quotes only the beginning, with an
// ellipsis, and still tells the range of counts.
void TestMeetWindow::longTextIsQuotedShort()
{
    MeetWindow &window = m_fixture->openOn(u"2027-03-28@750"_s, {u"Berlin"_s});
    // Taken before the long text, as the measure for the width wanted afterwards.
    const int width = window.width();
    m_fixture->momentField()->setText(u'@' + QString(300, u'9'));
    QCOMPARE(m_fixture->momentFault(),
             u"@99999999999999999999\u2026 is beyond a window's count; counts go from @-32767 to "
             u"@32767"_s);
    // Quoted whole, the text made the window three times as wide as this.
    QVERIFY2(window.sizeHint().width() < 2 * width,
             qPrintable(u"%1 px, from %2"_s.arg(window.sizeHint().width()).arg(width)));
}

// Starts from another day and a second city, so that both the date and the time have to change.
// The button writes the present as the first city's wall time, just as opening the window does.
void TestMeetWindow::nowButtonGoesBackToThePresent()
{
    m_fixture->openOn(u"2027-04-02@500"_s, {u"Berlin"_s, u"New York"_s});
    QTest::mouseClick(m_fixture->control<QPushButton>("nowButton"), Qt::LeftButton);
    QCOMPARE(m_fixture->momentField()->text(), u"2027-03-28 20:00:00"_s);
    QCOMPARE(m_fixture->shared(), u"2027-03-28@750 · 18:00 UTC"_s);
}

// The picker changes the date alone. The way the time was written stays: a count stays a count,
// and a wall time stays a wall time.
void TestMeetWindow::datePickerMovesTheMoment()
{
    m_fixture->openOn(u"2027-03-28@750"_s, {u"Berlin"_s});
    auto *dateEdit = m_fixture->control<QDateEdit>("dateEdit");
    dateEdit->setFocus();
    // The day's section, last of the picker's, takes the arrow.
    dateEdit->setCurrentSection(QDateTimeEdit::DaySection);
    QTest::keyClick(dateEdit, Qt::Key_Up);
    QCOMPARE(m_fixture->momentField()->text(), u"2027-03-29@750"_s);
    QCOMPARE(m_fixture->shared(), u"2027-03-29@750 · 18:00 UTC"_s);

    // A time without a date is read as today, 28 March by the fixture's clock. The picker's step
    // must start from there, so Up gives the 29th, and the date is then written into the text.
    m_fixture->momentField()->setText(u"20:00"_s);
    QTest::keyClick(dateEdit, Qt::Key_Up);
    QCOMPARE(m_fixture->momentField()->text(), u"2027-03-29 20:00"_s);
}

// Four cities at 18:00 UTC, chosen so that one of them differs in its day, its night and its
// count. Sydney is at UTC+11 in March and already at 05:00 on Monday.
void TestMeetWindow::rowsShowDayNightAndCount()
{
    m_fixture->openOn(u"2027-03-28@750"_s, {u"Berlin"_s, u"New York"_s, u"Sydney"_s, u"Kyiv"_s});
    QCOMPARE(m_fixture->column(0), (QStringList{u"Berlin, Europe"_s, u"New York, North America"_s,
                                                u"Sydney, Australia"_s, u"Kyiv, Ukraine"_s}));
    QCOMPARE(m_fixture->column(1), (QStringList{u"Sun 2027-03-28"_s, u"Sun 2027-03-28"_s,
                                                u"Mon 2027-03-29"_s, u"Sun 2027-03-28"_s}));
    QCOMPARE(m_fixture->column(2), (QStringList{u"20:00"_s, u"14:00"_s, u"05:00"_s, u"21:00"_s}));
    QCOMPARE(m_fixture->column(3), (QStringList{QString(), QString(), u"+1 day"_s, QString()}));
    // The count column only where a window there shows another count than
    // the world's.
    QCOMPARE(m_fixture->column(4), (QStringList{QString(), QString(), u"-250"_s, QString()}));
    QCOMPARE(m_fixture->column(5), (QStringList{QString(), QString(), u"night"_s, QString()}));

    // The screen reader hears each row whole, the night in words.
    const QString sydney =
        m_fixture->cityRows()->topLevelItem(2)->data(0, Qt::AccessibleTextRole).toString();
    QCOMPARE(sydney, u"Sydney, Australia: Monday 2027-03-29, 05:00, +1 day, night, the window "
                     "shows -250"_s);
}

// The notes for Berlin's two changes of 2027. On 28 March 02:30 is read at UTC+1, so it is 01:30
// UTC, and the clock there shows 03:30. On 31 October 02:30 is taken at UTC+2, its first showing.
void TestMeetWindow::rowsTellOfSummerTimesSwitch_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("note");

    QTest::newRow("an hour skipped, read on the shift before")
        << u"2027-03-28 02:30"_s << u"03:30"_s
        << u"night, clocks go forward at 02:00; 02:30 does not exist, 03:30 is meant"_s;
    QTest::newRow("an hour shown twice, read as its first showing")
        << u"2027-10-31 02:30"_s << u"02:30"_s
        << u"night, 02:30 happens twice; the first is meant"_s;
    QTest::newRow("an hour like any other") << u"2027-03-28 03:30"_s << u"03:30"_s << u"night"_s;
}

// Reads row 0 with value(), which gives an empty string when the row is missing, so a window
// without rows fails the comparison and doesn't stop the program.
void TestMeetWindow::rowsTellOfSummerTimesSwitch()
{
    QFETCH(QString, typed);
    QFETCH(QString, time);
    QFETCH(QString, note);

    m_fixture->openOn(typed, {u"Berlin"_s, u"Sydney"_s});
    QCOMPARE(m_fixture->column(2).value(0), time);
    QCOMPARE(m_fixture->column(5).value(0), note);
}

// Changes the tree's items directly and not through the window, so the window has to notice the
// new order by itself and then tell the rows anew, with another first city.
void TestMeetWindow::dropReordersCities()
{
    m_fixture->openOn(u"2027-03-28@750"_s, {u"Berlin"_s, u"New York"_s, u"Sydney"_s});
    // What a drag's drop does to the tree: the row taken out and put back
    // at its new place.
    QTreeWidget *rows = m_fixture->cityRows();
    QTreeWidgetItem *sydney = rows->takeTopLevelItem(2);
    rows->insertTopLevelItem(0, sydney);
    // Taking the row out loses it as the current one, so it is selected again, as the last check
    // expects the moved city to keep the selection.
    rows->setCurrentItem(sydney);
    // Sydney is the first city now, once the window has taken the drop: the
    // other days are told against its own.
    QTRY_COMPARE(m_fixture->column(3), (QStringList{QString(), u"-1 day"_s, u"-1 day"_s}));
    QCOMPARE(m_fixture->column(0), (QStringList{u"Sydney, Australia"_s, u"Berlin, Europe"_s,
                                                u"New York, North America"_s}));
    // The new order is saved too, so a drop counts as a change to the list just as adding or
    // removing does.
    QCOMPARE(m_fixture->stored(SettingsStore::meetKey),
             Places::savedText({*Places::named(u"Sydney"), *Places::named(u"Berlin"),
                                *Places::named(u"New York")}));
    // Compares with whatever item is now at the top and not with the pointer held above, as the
    // window may have made its rows anew after the drop.
    QCOMPARE(rows->currentItem(), rows->topLevelItem(0));
}

// Goes through the life of the list in one run: three cities added, one removed, one moved up and
// back, then removal down to the last. Later steps rely on the rows left by the earlier ones.
void TestMeetWindow::addsRemovesAndReordersCities()
{
    m_fixture->openOn(u"2027-03-28@750"_s, {u"Berlin"_s});
    QLineEdit *cityField = m_fixture->control<QLineEdit>("cityField");
    QTest::keyClicks(cityField, u"New York"_s);
    QTest::keyClick(cityField, Qt::Key_Return);
    // The field empties once a city is taken, which lets the next name be typed straight after.
    QCOMPARE(cityField->text(), QString());
    QTest::keyClicks(cityField, u"Kyiv"_s);
    QTest::mouseClick(m_fixture->control<QPushButton>("addButton"), Qt::LeftButton);
    QTest::keyClicks(cityField, u"Sydney"_s);
    QTest::keyClick(cityField, Qt::Key_Return);
    QCOMPARE(m_fixture->column(2), (QStringList{u"20:00"_s, u"14:00"_s, u"21:00"_s, u"05:00"_s}));
    // Each change is kept at once.
    QCOMPARE(m_fixture->stored(SettingsStore::meetKey),
             Places::savedText({*Places::named(u"Berlin"), *Places::named(u"New York"),
                                *Places::named(u"Kyiv"), *Places::named(u"Sydney")}));

    m_fixture->cityRows()->setFocus();
    // Row 2 is Kyiv, at 21:00; its time is the one gone from the next comparison.
    m_fixture->selectRow(2);
    QTest::keyClick(m_fixture->cityRows(), Qt::Key_Delete);
    QCOMPARE(m_fixture->column(2), (QStringList{u"20:00"_s, u"14:00"_s, u"05:00"_s}));
    m_fixture->selectRow(2);
    QTest::keyClick(m_fixture->cityRows(), Qt::Key_Up, Qt::AltModifier);
    QCOMPARE(m_fixture->column(2), (QStringList{u"20:00"_s, u"05:00"_s, u"14:00"_s}));
    // The selection goes along with the moved city. The Alt+Down that follows depends on it, as it
    // moves the same city back without a new selection.
    QCOMPARE(m_fixture->cityRows()->currentItem(), m_fixture->cityRows()->topLevelItem(1));
    QTest::keyClick(m_fixture->cityRows(), Qt::Key_Down, Qt::AltModifier);
    QCOMPARE(m_fixture->column(2), (QStringList{u"20:00"_s, u"14:00"_s, u"05:00"_s}));
    m_fixture->selectRow(0);
    QTest::mouseClick(m_fixture->control<QPushButton>("removeButton"), Qt::LeftButton);
    // Clicked twice with one selection: once Berlin is gone, the row after it must be the current
    // one. New York goes next and Sydney is left.
    QTest::mouseClick(m_fixture->control<QPushButton>("removeButton"), Qt::LeftButton);
    // The last city stays: a moment is read in its frame.
    QCOMPARE(m_fixture->column(0), QStringList{u"Sydney, Australia"_s});
    QVERIFY(!m_fixture->control<QPushButton>("removeButton")->isEnabled());
    // The disabled button isn't the only way to remove a city, so the Delete key must stop at the
    // last one as well.
    QTest::keyClick(m_fixture->cityRows(), Qt::Key_Delete);
    QCOMPARE(m_fixture->column(0), QStringList{u"Sydney, Australia"_s});
    QCOMPARE(m_fixture->stored(SettingsStore::meetKey),
             Places::savedText({*Places::named(u"Sydney")}));
}

// A name that isn't known gives a message and leaves the field as typed, so the user can correct
// it. The rows stay as they were.
void TestMeetWindow::unknownCityIsNamed()
{
    m_fixture->openOn(u"2027-03-28@750"_s, {u"Berlin"_s});
    QLineEdit *cityField = m_fixture->control<QLineEdit>("cityField");
    QTest::keyClicks(cityField, u"Atlantis"_s);
    QTest::keyClick(cityField, Qt::Key_Return);
    QCOMPARE(m_fixture->control<QLabel>("cityFault")->text(),
             u"No city or time zone is named “Atlantis”."_s);
    QCOMPARE(cityField->text(), u"Atlantis"_s);
    QCOMPARE(m_fixture->column(0), QStringList{u"Berlin, Europe"_s});
}

// Asks the completer itself, without showing its popup. The lower-case \"kyi\" must find Kyiv, so
// case doesn't matter, and it must find Europe/Kyiv, so the text may match inside a name and not
// just at its start.
void TestMeetWindow::completesCitiesAndZones()
{
    m_fixture->open();
    QLineEdit *cityField = m_fixture->control<QLineEdit>("cityField");
    // Waited for, since the completer may be set a little after the window opens.
    QTRY_VERIFY(cityField->completer());
    QCompleter *completer = cityField->completer();
    QStringList offered;
    for (const QString &typed : {u"kyi"_s, u"Buenos"_s, u"Paris"_s}) {
        completer->setCompletionPrefix(typed);
        for (int row = 0; row < completer->completionCount(); ++row) {
            completer->setCurrentRow(row);
            // currentCompletion() gives the entry for the row set just before, so the loop walks
            // through the matches one by one.
            offered.append(completer->currentCompletion());
        }
    }
    for (const QString &name : {u"Kyiv"_s, u"Europe/Kyiv"_s, u"Buenos Aires"_s,
                                u"America/Argentina/Buenos_Aires"_s, u"Paris"_s})
        QVERIFY2(offered.contains(name), qPrintable(name + u" among "_s + offered.join(u", ")));
}

// A wall time belongs to the first city, so a new first city gives the same text another moment.
// 20:00 in New York is 00:00 UTC on the 29th, which makes Berlin 02:00 on the next day.
void TestMeetWindow::firstCityIsTheFrame()
{
    m_fixture->openOn(u"2027-03-28 20:00"_s, {u"Berlin"_s, u"New York"_s});
    QCOMPARE(m_fixture->shared(), u"2027-03-28@750 · 18:00 UTC"_s);
    m_fixture->cityRows()->setFocus();
    m_fixture->selectRow(1);
    QTest::keyClick(m_fixture->cityRows(), Qt::Key_Up, Qt::AltModifier);
    // 20:00 is now New York's.
    QCOMPARE(m_fixture->column(2), (QStringList{u"20:00"_s, u"02:00"_s}));
    QCOMPARE(m_fixture->column(3), (QStringList{QString(), u"+1 day"_s}));
    QCOMPARE(m_fixture->shared(), u"2027-03-29@000 · 00:00 UTC"_s);
}

// The copied line uses short names and weekdays for people to read. A city's day offset is told
// against the first city, so Sydney alone has one here.
void TestMeetWindow::copiesTheLineForAChat()
{
    m_fixture->openOn(u"2027-03-28@750"_s, {u"Berlin"_s, u"New York"_s, u"Sydney"_s});
    QApplication::clipboard()->clear();
    QTest::mouseClick(m_fixture->control<QPushButton>("copyButton"), Qt::LeftButton);
    QCOMPARE(QApplication::clipboard()->text(),
             u"2027-03-28@750 (18:00 UTC): Berlin Sun 20:00 · New York Sun 14:00 · Sydney Mon "
             "05:00 (+1 day)"_s);
}

// Biel Mean Time is UTC+1 the whole year, so the same count falls an hour earlier: @750 is 17:00
// UTC and each city shows an hour less. A wall time keeps its moment instead, and its count
// changes.
void TestMeetWindow::countsOnTheRunsBasis_data()
{
    QTest::addColumn<CountBasis::Basis>("basis");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shared");
    QTest::addColumn<QStringList>("times");
    QTest::addColumn<QStringList>("counts");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("checked");

    using CountBasis::Basis;
    QTest::newRow("UTC: @750 is 18:00 UTC")
        << Basis::Utc << u"2027-03-28@750"_s << u"2027-03-28@750 · 18:00 UTC"_s
        << QStringList{u"20:00"_s, u"14:00"_s, u"05:00"_s}
        << QStringList{QString(), QString(), u"-250"_s}
        << u"2027-03-28@750 (18:00 UTC): Berlin Sun 20:00 · New York Sun 14:00 · Sydney Mon "
           "05:00 (+1 day)"_s
        << u"utcButton"_s;
    QTest::newRow("Biel Mean Time: @750 is 17:00 UTC, the basis named")
        << Basis::BielMeanTime << u"2027-03-28@750"_s << u"2027-03-28@750 BMT · 17:00 UTC"_s
        << QStringList{u"19:00"_s, u"13:00"_s, u"04:00"_s}
        << QStringList{QString(), QString(), QString()}
        << u"2027-03-28@750 BMT (17:00 UTC): Berlin Sun 19:00 · New York Sun 13:00 · Sydney "
           "Mon 04:00 (+1 day)"_s
        << u"bielMeanTimeButton"_s;
    // 18:00 UTC is 19:00 on this basis, and 19/24 of the day is 791.666 beats. It is cut to 791.66
    // here, where the UTC basis gives 791.67 for the same fraction.
    QTest::newRow("Biel Mean Time: a wall time keeps its hour, every count the beat begun")
        << Basis::BielMeanTime << u"2027-03-28 20:00"_s << u"2027-03-28@791.66 BMT · 18:00 UTC"_s
        << QStringList{u"20:00"_s, u"14:00"_s, u"05:00"_s}
        << QStringList{QString(), QString(), QString()}
        << u"2027-03-28@791.66 BMT (18:00 UTC): Berlin Sun 20:00 · New York Sun 14:00 · "
           "Sydney Mon 05:00 (+1 day)"_s
        << u"bielMeanTimeButton"_s;
}

// The basis is chosen before the window opens, so this checks what the window takes over at the
// start and not how it follows a later change.
void TestMeetWindow::countsOnTheRunsBasis()
{
    QFETCH(CountBasis::Basis, basis);
    QFETCH(QString, typed);
    QFETCH(QString, shared);
    QFETCH(QStringList, times);
    QFETCH(QStringList, counts);
    QFETCH(QString, line);
    QFETCH(QString, checked);

    // As --basis sets it: for the run.
    m_fixture->basis().choose(basis);
    m_fixture->openOn(typed, {u"Berlin"_s, u"New York"_s, u"Sydney"_s});
    QCOMPARE(m_fixture->shared(), shared);
    QCOMPARE(m_fixture->column(2), times);
    QCOMPARE(m_fixture->column(4), counts);
    QCOMPARE(m_fixture->copied(), line);
    QCOMPARE(m_fixture->checkedBasis(), checked);
    // choose() holds for the run and must not reach the settings; confirm() and the buttons are
    // what save a basis.
    QCOMPARE(m_fixture->stored(SettingsStore::basisKey), QString());
}

// The clicked and pressed ways to a basis, with what must be saved by each. A row has either a
// button's name or a key, and the other column is left empty.
void TestMeetWindow::basisButtonsConfirmTheChoice_data()
{
    QTest::addColumn<CountBasis::Basis>("runBasis");
    // The button clicked; empty where a key is pressed instead, on the
    // basis button that Tab reaches.
    QTest::addColumn<QString>("clicked");
    QTest::addColumn<QKeyCombination>("keys");
    QTest::addColumn<CountBasis::Basis>("chosen");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shared");

    using CountBasis::Basis;
    const QKeyCombination none;
    QTest::newRow("a click on Biel Mean Time")
        << Basis::Utc << u"bielMeanTimeButton"_s << none << Basis::BielMeanTime << u"BMT"_s
        << u"2027-03-28@750 BMT · 17:00 UTC"_s;
    QTest::newRow("a click on UTC, from Biel Mean Time for the run")
        << Basis::BielMeanTime << u"utcButton"_s << none << Basis::Utc << u"UTC"_s
        << u"2027-03-28@750 · 18:00 UTC"_s;
    // The basis doesn't change in this row, but the setting must still be written. The button has
    // to act on the click itself, as a change of its checked state wouldn't come.
    QTest::newRow("a click on the basis of the run saves it")
        << Basis::BielMeanTime << u"bielMeanTimeButton"_s << none << Basis::BielMeanTime << u"BMT"_s
        << u"2027-03-28@750 BMT · 17:00 UTC"_s;
    QTest::newRow("Alt+B, its mnemonic")
        << Basis::Utc << QString() << (Qt::ALT | Qt::Key_B) << Basis::BielMeanTime << u"BMT"_s
        << u"2027-03-28@750 BMT · 17:00 UTC"_s;
    QTest::newRow("an arrow key from UTC to the other")
        << Basis::Utc << QString() << QKeyCombination(Qt::Key_Right) << Basis::BielMeanTime
        << u"BMT"_s << u"2027-03-28@750 BMT · 17:00 UTC"_s;
    QTest::newRow("Alt+U back from Biel Mean Time")
        << Basis::BielMeanTime << QString() << (Qt::ALT | Qt::Key_U) << Basis::Utc << u"UTC"_s
        << u"2027-03-28@750 · 18:00 UTC"_s;
}

void TestMeetWindow::basisButtonsConfirmTheChoice()
{
    QFETCH(CountBasis::Basis, runBasis);
    QFETCH(QString, clicked);
    QFETCH(QKeyCombination, keys);
    QFETCH(CountBasis::Basis, chosen);
    QFETCH(QString, stored);
    QFETCH(QString, shared);

    // Sets the starting basis without saving it, so the stored value checked below can come only
    // from the button or key.
    m_fixture->basis().choose(runBasis);
    MeetWindow &window = m_fixture->openOn(u"2027-03-28@750"_s, {u"Berlin"_s});
    if (!clicked.isEmpty()) {
        QTest::mouseClick(m_fixture->control<QRadioButton>(qPrintable(clicked)), Qt::LeftButton);
    } else {
        // Begins at the checked button, since Tab enters a group of radio buttons there. An arrow
        // key then moves from it to the other one.
        auto *reached = window.findChild<QRadioButton *>(m_fixture->checkedBasis());
        reached->setFocus();
        QTest::keyClick(reached, keys.key(), keys.keyboardModifiers());
    }
    // A mnemonic clicks its button a moment after the key.
    QTRY_COMPARE(m_fixture->basis().basis(), chosen);
    QCOMPARE(m_fixture->stored(SettingsStore::basisKey), stored);
    QCOMPARE(m_fixture->shared(), shared);
    QCOMPARE(m_fixture->checkedBasis(),
             chosen == CountBasis::Basis::Utc ? u"utcButton"_s : u"bielMeanTimeButton"_s);
}

// The window is already open when the basis changes, so the line, the times and the checked button
// have to follow by a signal. It goes there and back, so that neither direction is left out.
void TestMeetWindow::followsABasisChosenElsewhere()
{
    m_fixture->openOn(u"2027-03-28@750"_s, {u"Berlin"_s, u"Sydney"_s});
    // As the main window's or the tray's check entry chooses it.
    m_fixture->basis().confirm(CountBasis::Basis::BielMeanTime);
    QCOMPARE(m_fixture->shared(), u"2027-03-28@750 BMT · 17:00 UTC"_s);
    QCOMPARE(m_fixture->column(2), (QStringList{u"19:00"_s, u"04:00"_s}));
    QCOMPARE(m_fixture->checkedBasis(), u"bielMeanTimeButton"_s);
    m_fixture->basis().confirm(CountBasis::Basis::Utc);
    QCOMPARE(m_fixture->shared(), u"2027-03-28@750 · 18:00 UTC"_s);
    QCOMPARE(m_fixture->column(2), (QStringList{u"20:00"_s, u"05:00"_s}));
    QCOMPARE(m_fixture->checkedBasis(), u"utcButton"_s);
}

// Opening again must bring back the same object, and also undo the minimized state it had when it
// was closed.
void TestMeetWindow::secondOpeningGivesTheSameWindow()
{
    MeetWindow &first = m_fixture->open();
    first.showMinimized();
    first.close();
    MeetWindow &second = m_fixture->open();
    QCOMPARE(&second, &first);
    QVERIFY(second.isVisible());
    QVERIFY(!(second.windowState() & Qt::WindowMinimized));
    QVERIFY(QTest::qWaitForWindowActive(&second));
}

// Escape hides the window but doesn't destroy it: the opener still holds the same one for the next
// opening.
void TestMeetWindow::escapeCloses()
{
    MeetWindow &window = m_fixture->open();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(m_fixture->momentField(), Qt::Key_Escape);
    QVERIFY(!window.isVisible());
    QCOMPARE(m_fixture->opener().window(), &window);
}

// What the list of cities becomes from the text saved. One unknown name makes the whole text count
// for nothing, so Sydney isn't kept from \"Sydney|Atlantis\" and the saved location takes its
// place.
void TestMeetWindow::restoresSavedCities_data()
{
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QStringList>("cities");

    QTest::newRow("nothing saved: the saved location")
        << QString() << QStringList{u"Berlin, Europe"_s};
    QTest::newRow("the cities last used, a zone among them")
        << Places::savedText({*Places::named(u"Sydney"), *Places::named(u"Europe/Kyiv")})
        << QStringList{u"Sydney, Australia"_s, u"Kyiv, Ukraine"_s};
    QTest::newRow("a name no longer known: the saved location")
        << u"Sydney|Atlantis"_s << QStringList{u"Berlin, Europe"_s};
}

void TestMeetWindow::restoresSavedCities()
{
    QFETCH(QString, saved);
    QFETCH(QStringList, cities);

    // An empty text means that nothing is stored at all, which isn't the same as storing an empty
    // value.
    if (!saved.isEmpty())
        m_fixture->storeText(SettingsStore::meetKey, saved);
    m_fixture->open();
    QCOMPARE(m_fixture->column(0), cities);
}

// A window whose only row is the saved location follows that location when it changes. No cities
// are named to openOn(), as a list of the user's own is another case.
void TestMeetWindow::followsTheSavedLocation()
{
    m_fixture->openOn(u"2027-03-28@750"_s, {});
    QCOMPARE(m_fixture->column(0), QStringList{u"Berlin, Europe"_s});
    // The computer's zone changes along with the location, and goes back to the one before at the
    // end of this test.
    const ScopedZone newYork("America/New_York");
    m_fixture->location().confirm(u"North America"_s, u"New York"_s);
    QCOMPARE(m_fixture->column(0), QStringList{u"New York, North America"_s});
    // A count is the same moment in every frame.
    QCOMPARE(m_fixture->column(2), QStringList{u"14:00"_s});
    QCOMPARE(m_fixture->shared(), u"2027-03-28@750 · 18:00 UTC"_s);
}

// A count without a date means today. When the clock moves on by a day and the event tells of it,
// the same text @750 has to give the 29th.
void TestMeetWindow::followsTheClocksEvents()
{
    m_fixture->openOn(u"@750"_s, {u"Berlin"_s});
    m_fixture->now += 24h;
    // Changing `now` alone tells the window nothing; it is the signal that makes it read the clock
    // again.
    Q_EMIT m_fixture->clockEvents().changed();
    QCOMPARE(m_fixture->shared(), u"2027-03-29@750 · 18:00 UTC"_s);
}

// Walks the focus chain and compares it with the order wanted, then checks the mnemonics. A new
// control belongs in this list at its place and needs a letter that no other one uses.
void TestMeetWindow::keyboardReachesEveryControl()
{
    MeetWindow &window = m_fixture->open();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    const QList<QWidget *> expected = {
        m_fixture->momentField(),
        m_fixture->control<QDateEdit>("dateEdit"),
        m_fixture->control<QPushButton>("nowButton"),
        m_fixture->control<QRadioButton>("utcButton"),
        m_fixture->control<QRadioButton>("bielMeanTimeButton"),
        m_fixture->control<QPushButton>("copyButton"),
        m_fixture->control<QPushButton>("remindButton"),
        m_fixture->cityRows(),
        m_fixture->control<QLineEdit>("cityField"),
        m_fixture->control<QPushButton>("addButton"),
        m_fixture->control<QPushButton>("removeButton"),
        m_fixture->control<QSpinBox>("lengthField"),
        m_fixture->control<QPushButton>("exportButton"),
    };
    // Follows the chain and doesn't press Tab, because Tab would stop at only one button of a
    // radio group and both are expected here.
    QList<QWidget *> reached;
    QWidget *focused = m_fixture->momentField();
    for (int step = 0; step < expected.size(); ++step) {
        reached.append(focused);
        focused = focused->nextInFocusChain();
        // Skips widgets that Tab doesn't stop at and those that hand their focus to another, such
        // as the inner parts of a compound control, which would otherwise stand in the list as
        // extra stops.
        while (!(focused->focusPolicy() & Qt::TabFocus) || focused->focusProxy())
            focused = focused->nextInFocusChain();
    }
    QCOMPARE(reached, expected);
    // Each has a mnemonic: a button in its caption, a field in its label's.
    QStringList mnemonics;
    for (QAbstractButton *button : window.findChildren<QAbstractButton *>()) {
        if (!button->text().isEmpty())
            mnemonics.append(button->text());
    }
    for (QLabel *label : window.findChildren<QLabel *>()) {
        if (label->buddy())
            mnemonics.append(label->text());
    }
    // The number of captions and buddy labels must equal the number of controls in the chain, so a
    // control without a mnemonic shows up here.
    QCOMPARE(mnemonics.size(), expected.size());
    QSet<QChar> keys;
    for (const QString &caption : mnemonics) {
        const qsizetype at = caption.indexOf(u'&');
        QVERIFY2(at >= 0, qPrintable(caption));
        keys.insert(caption.at(at + 1).toLower());
    }
    // Letters go into the set in lower case, so two captions with the same letter make the set
    // smaller than the list.
    QCOMPARE(keys.size(), mnemonics.size());
}

// @800 is 19:12 UTC, 72 minutes after the fixture's 18:00. On Biel Mean Time it is 18:12 UTC, just
// 12 minutes after, and Berlin's clock in the note moves back by the same hour.
void TestMeetWindow::setsTheReminderForTheMomentShown_data()
{
    QTest::addColumn<CountBasis::Basis>("basis");
    QTest::addColumn<QString>("text");
    // The reminder's moment, in minutes after 18:00 UTC, the window's now.
    QTest::addColumn<int>("minutesAfter");
    QTest::addColumn<QString>("note");

    QTest::newRow("with a text") << CountBasis::Basis::Utc << u"Standup"_s << 72
                                 << u"Reminder set for @800, Sun 21:12 in Berlin"_s;
    QTest::newRow("without a text") << CountBasis::Basis::Utc << QString() << 72
                                    << u"Reminder set for @800, Sun 21:12 in Berlin"_s;
    QTest::newRow("on Biel Mean Time, an hour earlier and the basis kept")
        << CountBasis::Basis::BielMeanTime << u"Standup"_s << 12
        << u"Reminder set for @800 BMT, Sun 20:12 in Berlin"_s;
}

// Goes from the key that opens the dialog to the reminder in the store, and checks the note, its
// spoken form and the one call counted by the fixture.
void TestMeetWindow::setsTheReminderForTheMomentShown()
{
    QFETCH(CountBasis::Basis, basis);
    QFETCH(QString, text);
    QFETCH(int, minutesAfter);
    QFETCH(QString, note);

    m_fixture->basis().choose(basis);
    m_fixture->openOn(u"2027-03-28@800"_s, {u"Berlin"_s, u"Sydney"_s});
    QDialog *dialog = m_fixture->askReminder();
    QVERIFY(dialog);
    auto *field = dialog->findChild<QLineEdit *>(u"reminderTextField"_s);
    // The keys must not be typed before the dialog has given its field the focus, so this waits
    // for it.
    QTRY_COMPARE(QApplication::focusWidget(), field);
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
    // Waits until the dialog can no longer be found, which means deleted and not just hidden. A
    // later askReminder() would otherwise find the old one.
    QTRY_VERIFY(!m_fixture->control<QDialog>("reminderDialog"));

    const QList<Reminders::Stored> stored = Reminders::read();
    QCOMPARE(stored.size(), 1);
    // The expected reminder is built by Reminders::at() from the minutes in the table, not from
    // the window's text, so a wrong reading of the count shows up as a difference.
    QCOMPARE(
        stored.constFirst().reminder,
        Reminders::at(Clock::millisecondsOf(meetingMoment + std::chrono::minutes(minutesAfter)),
                      text, basis));
    QCOMPARE(m_fixture->remindersTold, 1);
    QCOMPARE(m_fixture->reminderNote(), note);
    QCOMPARE(m_fixture->control<QPushButton>("remindButton")->accessibleDescription(), note);
    // Told for the moment shown, and only until another is.
    m_fixture->momentField()->selectAll();
    QTest::keyClicks(m_fixture->momentField(), u"2027-03-28@801"_s);
    QCOMPARE(m_fixture->reminderNote(), QString());
}

// The dialog tells the moment twice, once for everybody and once on the clock of the first city;
// Sydney, the second one, isn't named. It is only looked at and then rejected, so no reminder is
// set.
void TestMeetWindow::reminderDialogShowsTheFirstCitysClock()
{
    m_fixture->openOn(u"2027-03-28@800"_s, {u"Berlin"_s, u"Sydney"_s});
    QDialog *dialog = m_fixture->askReminder();
    QVERIFY(dialog);
    QCOMPARE(dialog->findChild<QLabel *>(u"reminderMoment"_s)->text(),
             u"A reminder at 2027-03-28@800 · 19:12 UTC\nSun 2027-03-28 21:12 in Berlin"_s);
    // No other button of the program carries an icon.
    const QList<QAbstractButton *> buttons = dialog->findChildren<QAbstractButton *>();
    QCOMPARE(buttons.size(), 2);
    for (const QAbstractButton *button : buttons)
        QVERIFY2(button->icon().isNull(), qPrintable(button->text()));
    // The window manager's title, in a bold font with an icon and three
    // buttons beside it, was cut at the dialog's width for its field.
    QFont bold = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    bold.setBold(true);
    const int title = QFontMetrics(bold).horizontalAdvance(dialog->windowTitle());
    // Leaves four times the font's height beside the title, one for the icon and one for each of
    // the three buttons.
    QVERIFY2(dialog->width() >= title + 4 * QFontMetrics(bold).height(),
             qPrintable(u"%1 px for a title of %2 px"_s.arg(dialog->width()).arg(title)));
    dialog->reject();
}

// @700 is 16:48 UTC, 72 minutes before the fixture's 18:00. The dialog still opens for it; the
// refusal comes on Return, with a note, and nothing is stored or counted.
void TestMeetWindow::refusesAReminderForAMomentPassed()
{
    m_fixture->openOn(u"2027-03-28@700"_s, {});
    QDialog *dialog = m_fixture->askReminder();
    QVERIFY(dialog);
    QTest::keyClick(dialog->findChild<QLineEdit *>(u"reminderTextField"_s), Qt::Key_Return);
    QTRY_VERIFY(!m_fixture->control<QDialog>("reminderDialog"));
    QCOMPARE(m_fixture->reminderNote(), u"That moment has passed; no reminder is set."_s);
    QCOMPARE(Reminders::read(), QList<Reminders::Stored>());
    QCOMPARE(m_fixture->remindersTold, 0);
}

// Text is typed before Escape, so a cancelled dialog has something to lose and must not store it.
void TestMeetWindow::escapeCancelsTheReminder()
{
    MeetWindow &window = m_fixture->openOn(u"2027-03-28@800"_s, {});
    QDialog *dialog = m_fixture->askReminder();
    QVERIFY(dialog);
    auto *field = dialog->findChild<QLineEdit *>(u"reminderTextField"_s);
    QTest::keyClicks(field, u"Standup"_s);
    QTest::keyClick(field, Qt::Key_Escape);
    QTRY_VERIFY(!m_fixture->control<QDialog>("reminderDialog"));
    // The dialog's Escape, not the window's.
    QVERIFY(window.isVisible());
    QCOMPARE(Reminders::read(), QList<Reminders::Stored>());
    QCOMPARE(m_fixture->remindersTold, 0);
    QCOMPARE(m_fixture->reminderNote(), QString());
}

namespace {

// Gives the day strips from top to bottom, in the order of the rows. The sort is by position, as
// findChildren() goes by the tree of objects, which needn't match the screen.
QList<QWidget *> stripsOf(MeetWindow &window)
{
    QList<QWidget *> strips;
    for (QWidget *strip : window.findChildren<QWidget *>(u"dayStrip"_s))
        strips.append(strip);
    std::sort(strips.begin(), strips.end(), [](QWidget *a, QWidget *b) { return a->y() < b->y(); });
    return strips;
}

// The action of the row's context menu with that caption, once the menu
// shows.
QAction *rowMenuAction(MeetFixture &fixture, int row, const QString &caption)
{
    // The menu shown before, once its choice is made.
    delete fixture.control<QMenu>("rowMenu");
    // The menu is asked for by emitting the tree's signal with a point in the row's middle, and
    // not by a real right click. The point is in the coordinates of the tree's viewport, as both
    // visualItemRect() and the signal use them.
    QTreeWidget *rows = fixture.cityRows();
    const QRect shown = rows->visualItemRect(rows->topLevelItem(row));
    Q_EMIT rows->customContextMenuRequested(shown.center());
    auto *menu = fixture.control<QMenu>("rowMenu");
    if (!menu)
        return nullptr;
    for (QAction *action : menu->actions()) {
        if (action->text() == caption)
            return action;
    }
    // Null also when the menu has shown but holds no such caption; callers check it with QVERIFY.
    // The caption has to include its ampersand and dots.
    return nullptr;
}

} // namespace

// Uses the lowest strip, New York's, to show that a click there moves the one moment shared by the
// rows and not just that city's.
void TestMeetWindow::clickOnAStripMovesTheMoment()
{
    MeetWindow &window = m_fixture->openOn(u"2027-03-28@750"_s, {u"Berlin"_s, u"New York"_s});
    auto *lines = m_fixture->control<DayLines>("dayLines");
    QVERIFY(lines);
    QTRY_VERIFY(stripsOf(window).size() == 2);
    QWidget *strip = stripsOf(window).constLast();
    // Three quarters along the strips: six hours, 250 beats, after the
    // moment at the middle, to the nearest whole beat.
    const int x = lines->stripLeft() + int(std::lround(lines->stripWidth() * 0.75));
    // Worked out before the click, while the view still has @750 in its middle. The tolerance of
    // 300,000 milliseconds is five minutes, which leaves room for the rounding to whole pixels and
    // beats.
    const qint64 picked = DayLine::momentAt(lines->view(), x - lines->stripLeft());
    QVERIFY(std::abs(picked - qint64(utcMoment(u"2027-03-29T00:00:00Z"_s)) * 1000) <= 300'000);
    QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(x, strip->height() / 2));
    // A plan without cities is enough for the shared text, which tells the moment alone.
    const QString expected = MeetPlan::sharedText(MeetPlan::planAt(picked, {}));
    QCOMPARE(m_fixture->shared(), expected);
    QVERIFY2(!expected.contains(u'.'), qPrintable(expected));
    // A drag takes whole beats wherever it stops.
    QTest::mousePress(strip, Qt::LeftButton, {}, QPoint(x, 5));
    // Built by hand so that the event carries the left button as held down, which is what makes a
    // move a drag.
    QMouseEvent drag(QEvent::MouseMove, QPointF(x - 3, 5), strip->mapToGlobal(QPointF(x - 3, 5)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(strip, &drag);
    QTest::mouseRelease(strip, Qt::LeftButton, {}, QPoint(x - 3, 5));
    QVERIFY2(!m_fixture->shared().contains(u'.'), qPrintable(m_fixture->shared()));
    // Three pixels back must give an earlier moment than midnight UTC; if the drag had been
    // ignored, the text of the click would still stand.
    QVERIFY(m_fixture->shared() != u"2027-03-29@000 · 00:00 UTC"_s);
}

// One notch up adds a beat, 750 to 751. One notch down with Shift takes off ten, 751 to 741.
void TestMeetWindow::wheelStepsABeatOrTen()
{
    MeetWindow &window = m_fixture->openOn(u"2027-03-28@750"_s, {u"Berlin"_s});
    QTRY_VERIFY(stripsOf(window).size() == 1);
    QWidget *strip = stripsOf(window).constFirst();
    // Qt gives the wheel's turn in eighths of a degree, and 120 is one notch of a usual mouse. The
    // pixel delta is left empty, so the angle alone decides.
    const auto turn = [strip](int delta, Qt::KeyboardModifiers modifiers) {
        QWheelEvent wheel(QPointF(50, 5), strip->mapToGlobal(QPointF(50, 5)), QPoint(),
                          QPoint(0, delta), Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(strip, &wheel);
    };
    turn(120, Qt::NoModifier);
    QCOMPARE(m_fixture->momentField()->text(), u"2027-03-28@751"_s);
    turn(-120, Qt::ShiftModifier);
    QCOMPARE(m_fixture->momentField()->text(), u"2027-03-28@741"_s);
}

// A strip is a drawing, so a screen reader has nothing to say unless the window gives it a name.
// The name must tell the hours, the local time and whether it falls within them; 18:00 UTC is
// 23:45 in Kathmandu, at UTC+5:45.
void TestMeetWindow::everyStripIsReadAloud()
{
    MeetWindow &window =
        m_fixture->openOn(u"2027-03-28@750"_s, {u"Berlin"_s, u"New York"_s, u"Kathmandu"_s});
    QTRY_VERIFY(stripsOf(window).size() == 3);
    QStringList spoken;
    for (QWidget *strip : stripsOf(window))
        spoken.append(QAccessible::queryAccessibleInterface(strip)->text(QAccessible::Name));
    QCOMPARE(spoken, (QStringList{u"Berlin: working hours 09:00-17:00; 20:00, outside"_s,
                                  u"New York: working hours 09:00-17:00; 14:00, inside"_s,
                                  u"Kathmandu: working hours 09:00-17:00; 23:45, outside"_s}));
}

// From 09:00 to 17:00 is 07:00 to 15:00 UTC in Berlin and 13:00 to 21:00 UTC in New York. Both fit
// from 13:00 to 15:00 UTC, @541.67 to @625. F3 goes to the start of the next such span, and
// Shift+F3 to the one before.
void TestMeetWindow::functionKeysGoToTheSpansThatSuitEveryone()
{
    m_fixture->openOn(u"2027-03-29@100"_s, {u"Berlin"_s, u"New York"_s});
    QCOMPARE(m_fixture->control<QLabel>("suitsLabel")->text(),
             u"not a time that suits everyone; F3 goes to the next"_s);
    QTest::keyClick(m_fixture->momentField(), Qt::Key_F3);
    QCOMPARE(m_fixture->shared(), u"2027-03-29@541.67 · 13:00 UTC"_s);
    QCOMPARE(m_fixture->control<QLabel>("suitsLabel")->text(),
             u"suits everyone until @625 · 15:00 UTC"_s);
    QTest::keyClick(m_fixture->momentField(), Qt::Key_F3);
    QCOMPARE(m_fixture->shared(), u"2027-03-30@541.67 · 13:00 UTC"_s);
    QTest::keyClick(m_fixture->momentField(), Qt::Key_F3, Qt::ShiftModifier);
    // Two steps back from the 30th pass the 29th and end on the 28th, a Sunday: the hours count on
    // that day like on others.
    QTest::keyClick(m_fixture->momentField(), Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(m_fixture->shared(), u"2027-03-28@541.67 · 13:00 UTC"_s);
}

// Chatham is at UTC+13:45 in January, so its hours run from 19:15 to 03:15 UTC, and Berlin's from
// 08:00 to 16:00 UTC. They never meet, so F3 must leave the moment alone and say how many cities
// could be suited at most.
void TestMeetWindow::saysWhenNoSpanSuitsEveryone()
{
    m_fixture->openOn(u"2027-01-04 00:00"_s, {u"Chatham"_s, u"Berlin"_s});
    const QString before = m_fixture->shared();
    QTest::keyClick(m_fixture->momentField(), Qt::Key_F3);
    QCOMPARE(m_fixture->shared(), before);
    QVERIFY2(m_fixture->control<QLabel>("suitsLabel")
                 ->text()
                 .startsWith(u"no span within 7 days suits everyone; the most, 1 of 2 ("_s),
             qPrintable(m_fixture->control<QLabel>("suitsLabel")->text()));
}

// Differences are told against the first city. Berlin is at UTC+2, so New York at UTC-4 gives -6
// h, Kathmandu +3:45 h and Chatham, at UTC+13:45, +11:45 h.
void TestMeetWindow::rowsShowTheirDifference()
{
    m_fixture->openOn(u"2027-03-28@750"_s,
                      {u"Berlin"_s, u"New York"_s, u"Kathmandu"_s, u"Chatham"_s, u"Paris"_s});
    QCOMPARE(m_fixture->column(6),
             (QStringList{u"same time"_s, u"-6 h"_s, u"+3:45 h"_s, u"+11:45 h"_s, u"same time"_s}));
    QCOMPARE(m_fixture->column(0),
             (QStringList{u"Berlin, Europe"_s, u"New York, North America"_s, u"Kathmandu, Nepal"_s,
                          u"Chatham, New Zealand"_s, u"Paris, Europe"_s}));
    // In Chatham it is already Monday, so a window there shows another count and the column has
    // something to tell. With Berlin and New York alone it would be empty, and it is hidden.
    QVERIFY(!m_fixture->cityRows()->isColumnHidden(4));
    m_fixture->openOn(u"2027-03-28@750"_s, {u"Berlin"_s, u"New York"_s});
    QVERIFY(m_fixture->cityRows()->isColumnHidden(4));
    QCOMPARE(m_fixture->cityRows()->headerItem()->text(4), u"a window there shows"_s);
}

// Names one city and gives another its hours, then follows both into the table, the copied line,
// the store and a second window.
void TestMeetWindow::namesAndHoursFromTheRowsMenu()
{
    m_fixture->openOn(u"2027-03-28@750"_s, {u"Berlin"_s, u"New York"_s});
    QAction *name = rowMenuAction(*m_fixture, 0, u"&Name..."_s);
    QVERIFY(name);
    name->trigger();
    auto *asked = m_fixture->control<QInputDialog>("nameDialog");
    QVERIFY(asked);
    // Holds what could upset a reader of the text: markup, the marks | and ; that part the saved
    // list, a line break and an escape character. The markup stays as plain text, and the break
    // with the escape after it leaves a single space.
    asked->setTextValue(u"Design <b>team</b>|;\n\u001b[2J"_s);
    asked->accept();
    const QString label = u"Design <b>team</b>|; [2J"_s;
    QCOMPARE(m_fixture->column(0).constFirst(), label + u" (Berlin, Europe)"_s);
    QCOMPARE(m_fixture->copied(), u"2027-03-28@750 (18:00 UTC): "_s + label +
                                      u" (Berlin) Sun 20:00 · New York Sun 14:00"_s);
    QAction *hours = rowMenuAction(*m_fixture, 1, u"&Working hours..."_s);
    QVERIFY(hours);
    hours->trigger();
    auto *dialog = m_fixture->control<QDialog>("hoursDialog");
    QVERIFY(dialog);
    // The hours run past midnight, with the end before the start; they are kept as given and not
    // swapped.
    dialog->findChild<QTimeEdit *>(u"startField"_s)->setTime(QTime(22, 0));
    dialog->findChild<QTimeEdit *>(u"endField"_s)->setTime(QTime(6, 0));
    dialog->accept();
    const QString kept = m_fixture->stored(SettingsStore::meetKey);
    // In the saved text | parts the cities and ; parts a city's fields, so the same marks within a
    // name are percent-encoded, as %7C and %3B. New York has no name of its own and saves its
    // hours alone.
    QCOMPARE(kept, u"Berlin;name=Design%20%3Cb%3Eteam%3C%2Fb%3E%7C%3B%20%5B2J|New York;hours="
                   "22:00-06:00"_s);
    // Opened anew, the window reads them back.
    m_fixture.reset(new MeetFixture);
    // Written into the new fixture before open(), which is when the window reads its list.
    m_fixture->storeText(SettingsStore::meetKey, kept);
    m_fixture->open();
    QCOMPARE(m_fixture->column(0),
             (QStringList{label + u" (Berlin, Europe)"_s, u"New York, North America"_s}));
}

// Saves an invitation to a real file and reads back its bytes. 60 minutes are 3600 seconds,
// divided by 86.4 that is 41.67 beats; with 45 minutes the event runs from 18:00 to 18:45 UTC.
void TestMeetWindow::exportsTheInvitation()
{
    m_fixture->openOn(u"2027-03-28@750"_s, {u"Berlin"_s, u"New York"_s});
    auto *length = m_fixture->control<QSpinBox>("lengthField");
    QCOMPARE(length->value(), 60);
    QCOMPARE(m_fixture->control<QLabel>("lengthBeats")->text(), u"= 41.67 beats"_s);
    length->setValue(45);
    QTest::keyClick(m_fixture->momentField(), Qt::Key_X, Qt::AltModifier);
    QVERIFY(QTest::qWaitFor([this] { return m_fixture->control<QFileDialog>("exportDialog"); }));
    QTemporaryDir folder;
    const QString fileName = folder.filePath(u"standup.ics"_s);
    auto *dialog = m_fixture->control<QFileDialog>("exportDialog");
    // Only names the file; the file is written when the dialog is accepted. accept() is protected
    // in QFileDialog, so the call below goes through QDialog, where it is public, and still
    // reaches the file dialog's own version.
    dialog->selectFile(fileName);
    // As its Save button does.
    static_cast<QDialog *>(dialog)->accept();
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // The line breaks are part of the comparison: iCalendar ends its lines with CR LF, and the
    // breaks at both ends make sure that whole lines match, next to each other.
    QVERIFY(text.contains("\r\nDTSTART:20270328T180000Z\r\nDTEND:20270328T184500Z\r\n"));
    QVERIFY(text.contains("\r\nSUMMARY:@750\r\n"));
    QCOMPARE(m_fixture->control<QLabel>("exportNote")->text(), u"Saved to "_s + fileName);
}

// Two presses of Escape with two meanings: the first closes the list of completions and the second
// the window. The first is sent to the popup, which has the keyboard while it shows.
void TestMeetWindow::escapeClosesTheCompletionFirst()
{
    MeetWindow &window = m_fixture->open();
    QLineEdit *city = m_fixture->control<QLineEdit>("cityField");
    QTRY_VERIFY(city->completer());
    city->setFocus();
    QTest::keyClicks(city, u"Ber"_s);
    QTRY_VERIFY(city->completer()->popup()->isVisible());
    QTest::keyClick(city->completer()->popup(), Qt::Key_Escape);
    QTRY_VERIFY(!city->completer()->popup()->isVisible());
    QVERIFY(window.isVisible());
    QTest::keyClick(city, Qt::Key_Escape);
    QTRY_VERIFY(!window.isVisible());
}

// The calendar takes its Escape for itself, and the window must stay open behind it.
void TestMeetWindow::escapeClosesTheDatePopupFirst()
{
    MeetWindow &window = m_fixture->openOn(u"2027-03-28@750"_s, {u"Berlin"_s});
    auto *date = m_fixture->control<QDateEdit>("dateEdit");
    // The arrow at the field's right end opens the calendar.
    QTest::mouseClick(date, Qt::LeftButton, {}, QPoint(date->width() - 4, date->height() / 2));
    QTRY_VERIFY(QApplication::activePopupWidget());
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    QTRY_VERIFY(!QApplication::activePopupWidget());
    QVERIFY(window.isVisible());
}

// Texts of very different length, valid and faulty ones, go through the field, and then long city
// names through the table. After each one the window must be just as wide as before, or it would
// jump while the user types.
void TestMeetWindow::keepsItsWidthAsTextsChange()
{
    MeetWindow &window = m_fixture->openOn(u"2027-03-28@750"_s, {u"Berlin"_s});
    const int width = window.width();
    for (const QString &moment :
         {u"@1"_s, u"2027-03-28 02:30"_s, u"2027-10-31 02:30:15"_s, u"25:00"_s, u"2027-02-30@10"_s,
          u"@32767"_s, u"someday@750"_s, u"9999-12-31 23:00"_s, u"friday@9999"_s, u"@-32767"_s}) {
        m_fixture->momentField()->setText(moment);
        QCOMPARE(window.width(), width);
    }
    QLineEdit *city = m_fixture->control<QLineEdit>("cityField");
    for (const QString &name : {u"Chatham"_s, u"Kathmandu"_s, u"Port Moresby"_s,
                                u"America/Argentina/Buenos_Aires"_s, u"Newfoundland"_s}) {
        city->setText(name);
        QTest::keyClick(city, Qt::Key_Return);
        QCOMPARE(window.width(), width);
    }
    // Berlin and the five added ones. This shows that the names were really taken, as a refused
    // name would leave the width alone too.
    QCOMPARE(m_fixture->cityRows()->topLevelItemCount(), 6);
}

// The size is kept as width, x, height in its own setting: read on opening, written on closing.
void TestMeetWindow::keepsTheSizeTheUserGaveIt()
{
    m_fixture->storeText(SettingsStore::meetSizeKey, u"1100x900"_s);
    MeetWindow &window = m_fixture->open();
    QCOMPARE(window.size(), QSize(1100, 900));
    window.resize(1150, 950);
    window.close();
    QCOMPARE(m_fixture->stored(SettingsStore::meetSizeKey), u"1150x950"_s);
    // A size too small for the controls, or no size at all, is not taken.
    m_fixture.reset(new MeetFixture);
    m_fixture->storeText(SettingsStore::meetSizeKey, u"10x10"_s);
    MeetWindow &small = m_fixture->open();
    // expandedTo() takes the larger of each side, so the two are equal only if the window is at
    // least as wide and as high as its minimum hint.
    QCOMPARE(small.size().expandedTo(small.minimumSizeHint()), small.size());
}

// Makes the main() that creates the application and runs the slots. The .moc file after it is
// needed because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestMeetWindow)
#include "tst_meetwindow.moc"

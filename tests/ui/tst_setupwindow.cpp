/*
 * Drives the setup dialog through real button clicks, list changes and key presses, and checks
 * what comes of it in the settings store, the offset and the beat display. A WindowFixture, made
 * anew around each test run, starts the main window and finds controls by object name. Tests that
 * go through the Setup button get a dialog already opened on a location, while those that call
 * setupWindow() directly get one with nothing selected. The continent has to be chosen before the
 * city, since choosing it is what fills the city list. Closing takes effect only once events have
 * run, so checks that the dialog is gone first settle or poll.
 */
#include "locations.h"
#include "scopedzone.h"
#include "windowfixture.h"

#include <QAccessible>
#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTextDocumentFragment>

using namespace Qt::StringLiterals;

namespace {

// A tooltip's text as the user reads it, whatever markup wraps it.
QString readToolTip(const QString &toolTip)
{
    // Text without markup comes through as well, and an empty tooltip gives an empty string, so
    // one comparison serves for both the noted and the unnoted city.
    return QTextDocumentFragment::fromHtml(toolTip).toPlainText();
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data only supplies the rows for
// the test it is named after. The helpers below the slots are not run by themselves because they
// are not slots.
class TestSetupWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test function and again before each data row, so a location saved by one
    // row is not there for the next. Several tests count on starting with an empty store.
    void init() { m_fixture = std::make_unique<WindowFixture>(); }
    void cleanup() { m_fixture.reset(); }

    void continentChangeFillsCitiesInOrder_data();
    void continentChangeFillsCitiesInOrder();
    void choosingAContinentAgainSelectsItsDefaultCity();
    void okSavesTheLocationAndSetsTheOffset_data();
    void okSavesTheLocationAndSetsTheOffset();
    void cancelAndCloseBoxDiscardTheChoice_data();
    void cancelAndCloseBoxDiscardTheChoice();
    void preselectionFailsOnItemsNotInTheList();
    void okWithNothingSelectedKeepsTheOffset();
    void atMostOneDialog();
    void setupButtonBringsBackAMinimizedSetup();

    void windowLayout();
    void noteBesideTheCityWhileItsZoneIsNotTheComputers();
    void controlsSayWhatTheyAre();
    void tabVisitsEveryControlFromTheCityList();
    void listsCannotBeTypedInto();
    void enterAndEscapeChangeNothing();
    void typingInAFieldIsLimitedToItsLength();
    void altOConfirmsAChoiceMadeByKeyboard();
    void calculatorWorksAtTheConfirmedOffset();
    void windowAndCalculatorReadTheSavedOffsetAlike_data();
    void windowAndCalculatorReadTheSavedOffsetAlike();

private:
    // Opens the dialog the way a user does, through the Setup button, which also preselects a
    // location: the saved one, or a city in Europe when the store is empty. Anything a test wants
    // saved must be stored before this call.
    SetupWindow &openDialog()
    {
        MainWindow &window = m_fixture->start();
        window.show();
        m_fixture->mainControl<QPushButton>("setupButton")->click();
        return *m_fixture->dialog();
    }
    // For tests that send keys or look at the focus: shortcuts such as Alt+O and the focus widget
    // depend on the dialog being the active window.
    SetupWindow &openActiveDialog()
    {
        SetupWindow &dialog = openDialog();
        QApplication::setActiveWindow(&dialog);
        // Ends the whole run, because QVERIFY returns without a value on failure and so cannot be
        // used in a function that returns a reference.
        if (!QTest::qWaitForWindowActive(&dialog))
            qFatal("the setup dialog did not become active");
        return dialog;
    }
    // Looked up at each call and not kept, since the dialog is destroyed on closing and a later
    // opening makes a new one with new lists.
    QComboBox *cityList() const { return m_fixture->dialogControl<QComboBox>("cityList"); }
    QComboBox *continentList() const
    {
        return m_fixture->dialogControl<QComboBox>("continentList");
    }
    static QStringList items(const QComboBox *list)
    {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts.append(list->itemText(i));
        return texts;
    }

    std::unique_ptr<WindowFixture> m_fixture;
};

void TestSetupWindow::continentChangeFillsCitiesInOrder_data()
{
    QTest::addColumn<QString>("continent");
    // One row for each continent, so a continent added to Locations is tested without a change
    // here. The row copies its name, so the temporary from qPrintable may end with the statement.
    for (const QString &continent : Locations::continentNames())
        QTest::newRow(qPrintable(continent)) << continent;
}

void TestSetupWindow::continentChangeFillsCitiesInOrder()
{
    QFETCH(QString, continent);
    // Not opened through the button: that would preselect Europe, and picking Europe again would
    // then change no index and fill nothing. Here the index starts at -1, so each row is a real
    // change.
    m_fixture->start().setupWindow();
    // As the user does it: pick the continent from the list.
    continentList()->setCurrentIndex(continentList()->findText(continent));

    // Sorts a copy, so the order in which Locations holds the names does not matter. QString
    // compares by character code and not by locale, which keeps the expected order the same on any
    // machine.
    QStringList expected = *Locations::cityList(continent);
    std::sort(expected.begin(), expected.end());
    QCOMPARE(items(cityList()), expected);
    // The default city is also the first name in alphabetical order.
    QCOMPARE(cityList()->currentIndex(), 0);
    QCOMPARE(cityList()->currentText(), *Locations::defaultCity(continent));
}

void TestSetupWindow::choosingAContinentAgainSelectsItsDefaultCity()
{
    SetupWindow &dialog = openDialog();
    const QStringList europe = items(cityList());
    QCOMPARE(europe.indexOf(u"Berlin"_s), 4);
    QCOMPARE(europe.indexOf(u"UTC/GMT"_s), 22);

    QVERIFY(dialog.selectContinent(u"Asia"_s));
    const QStringList asia = items(cityList());
    QCOMPARE(asia.size(), 30);
    QCOMPARE(dialog.cityText(), u"Abu Dhabi"_s);
    // These pairs differ only inside the word, so sorting by the first letter alone would not do:
    // "Beij" comes before "Beir", and "Dh" before "Du".
    QVERIFY(asia.indexOf(u"Beijing"_s) < asia.indexOf(u"Beirut"_s));
    QVERIFY(asia.indexOf(u"Dhaka"_s) < asia.indexOf(u"Dubai"_s));

    // Coming back to Europe gives its default city, not the one that was selected before Asia was
    // chosen.
    QVERIFY(dialog.selectContinent(u"Europe"_s));
    QCOMPARE(dialog.cityText(), u"Amsterdam"_s);
}

// The count is the UTC time of day in thousandths, rounded to the nearest. Tokyo at 14:00 is 05:00
// UTC, and 300 of 1440 minutes is 208.33, so 208. London gives 840 of 1440, or 583.33, so 583.
// Berlin gives 780 of 1440, or 541.67, so 542.
void TestSetupWindow::okSavesTheLocationAndSetsTheOffset_data()
{
    QTest::addColumn<QString>("continent");
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("offset");
    QTest::addColumn<QString>("count"); // at 14:00:00, from the next tick

    QTest::newRow("Tokyo") << u"Asia"_s << u"Tokyo"_s << u"540"_s << u"208"_s;
    QTest::newRow("London, on UTC") << u"Europe"_s << u"London"_s << u"0"_s << u"583"_s;
    QTest::newRow("Berlin, as opened") << u"Europe"_s << u"Berlin"_s << u"60"_s << u"542"_s;
}

void TestSetupWindow::okSavesTheLocationAndSetsTheOffset()
{
    QFETCH(QString, continent);
    QFETCH(QString, city);
    QFETCH(QString, offset);
    QFETCH(QString, count);

    SetupWindow &dialog = openDialog();
    // The continent goes first: changing it refills the city list and selects the default city,
    // which would undo a city chosen earlier.
    QVERIFY(dialog.selectContinent(continent));
    QVERIFY(dialog.selectCity(city));
    m_fixture->dialogControl<QPushButton>("okButton")->click();

    // Checked before any events are run, so the offset and the three stored values must be in
    // place by the time the click returns. Only the dialog's disappearance may wait for settle().
    QCOMPARE(m_fixture->offsetText(), offset);
    QCOMPARE(m_fixture->stored(u"land"_s), continent);
    QCOMPARE(m_fixture->stored(u"city"_s), city);
    QCOMPARE(m_fixture->stored(u"zone"_s), offset);
    WindowFixture::settle();
    QVERIFY(!m_fixture->dialog());
    // OK leaves the display to the next tick.
    QCOMPARE(m_fixture->beatDisplay(), QString());
    // The store began empty, so the display had no count to show until now. This tick is the first
    // to use the new offset.
    m_fixture->tick();
    QCOMPARE(m_fixture->beatDisplay(), count);
}

void TestSetupWindow::cancelAndCloseBoxDiscardTheChoice_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("cancel button") << u"click Cancel"_s;
    QTest::newRow("close box") << u"close"_s;
    QTest::newRow("Alt+C") << u"Alt+C"_s;
    // This row is handled by the final else of the test, so a new way of closing needs its own
    // branch there, or it would silently repeat this one.
    QTest::newRow("Enter on the focused Cancel button") << u"Enter on Cancel"_s;
}

void TestSetupWindow::cancelAndCloseBoxDiscardTheChoice()
{
    QFETCH(QString, way);
    m_fixture->storeLocation(u"Asia"_s, u"Tokyo"_s, u"540"_s);
    // Taken after the location is stored and before the dialog opens. Comparing the raw bytes
    // later also catches a rewrite that leaves the three values equal but alters the store.
    const QByteArray before = m_fixture->storeBytes();
    SetupWindow &dialog = openActiveDialog();
    QVERIFY(dialog.selectContinent(u"Australia"_s));
    QVERIFY(dialog.selectCity(u"Perth"_s));

    auto *cancel = m_fixture->dialogControl<QPushButton>("cancelButton");
    if (way == u"click Cancel") {
        cancel->click();
    } else if (way == u"close") {
        dialog.close();
    } else if (way == u"Alt+C") {
        // The letter comes from the caption "Can&cel", whose mnemonic is the second c.
        QTest::keyClick(&dialog, Qt::Key_C, Qt::AltModifier);
    } else {
        // Enter closes the dialog only because Cancel has the focus; pressed in the city list or
        // in a field it leaves the dialog open.
        cancel->setFocus();
        QTest::keyClick(cancel, Qt::Key_Return);
    }
    // Polls, because the dialog goes only when its events are handled, not within the click or key
    // press.
    QTRY_VERIFY(!m_fixture->dialog());
    QCOMPARE(m_fixture->offsetText(), u"540"_s);
    QCOMPARE(m_fixture->storeBytes(), before);

    // The next opening starts from the saved location again.
    m_fixture->mainControl<QPushButton>("setupButton")->click();
    QCOMPARE(m_fixture->dialog()->continentText(), u"Asia"_s);
    QCOMPARE(m_fixture->dialog()->cityText(), u"Tokyo"_s);
}

void TestSetupWindow::preselectionFailsOnItemsNotInTheList()
{
    MainWindow &window = m_fixture->start();
    SetupWindow &dialog = window.setupWindow();
    // Made after the dialog, whose list it watches, and before the failed selections, so that it
    // would record even a change that was undone at once.
    QSignalSpy continentChanges(continentList(), &QComboBox::currentIndexChanged);

    // A new dialog has no continent and no cities.
    QCOMPARE(dialog.continentText(), QString());
    QCOMPARE(cityList()->count(), 0);
    QVERIFY(!dialog.selectContinent(u"Atlantis"_s));
    // Names must match in case too: "europe" is refused although "Europe" is in the list.
    QVERIFY(!dialog.selectContinent(u"europe"_s));
    QVERIFY(!dialog.selectCity(u"Berlin"_s));
    QCOMPARE(continentChanges.count(), 0);
    QCOMPARE(continentList()->currentIndex(), -1);
    QCOMPARE(cityList()->count(), 0);

    QVERIFY(dialog.selectContinent(u"Europe"_s));
    // Tokyo is a city in Locations but not among Europe's, so the search covers only the list as
    // filled. A refused city leaves the selection where it was, on the default.
    QVERIFY(!dialog.selectCity(u"Tokyo"_s));
    QCOMPARE(dialog.cityText(), u"Amsterdam"_s);
}

void TestSetupWindow::okWithNothingSelectedKeepsTheOffset()
{
    // An offset with no names beside it. Confirming empty lists must not replace the 60 with an
    // empty or zero offset.
    m_fixture->storeLocation(QString(), QString(), u"60"_s);
    MainWindow &window = m_fixture->start();
    // setupWindow() alone selects nothing, whereas the Setup button would preselect a location and
    // leave this case untested.
    window.setupWindow().show();
    m_fixture->dialogControl<QPushButton>("okButton")->click();

    QCOMPARE(m_fixture->offsetText(), u"60"_s);
    QCOMPARE(m_fixture->stored(u"land"_s), QString());
    QCOMPARE(m_fixture->stored(u"city"_s), QString());
    QCOMPARE(m_fixture->stored(u"zone"_s), u"60"_s);
}

void TestSetupWindow::atMostOneDialog()
{
    MainWindow &window = m_fixture->start();
    SetupWindow *first = &window.setupWindow();
    QCOMPARE(&window.setupWindow(), first);
    QCOMPARE(window.findChildren<SetupWindow *>().size(), 1);

    first->show();
    m_fixture->dialogControl<QPushButton>("cancelButton")->click();
    // The closed dialog remains a child of the window until pending events have run, so counting
    // the children before this could still find it.
    WindowFixture::settle();
    QCOMPARE(window.findChildren<SetupWindow *>().size(), 0);
    // A new dialog, not the old one shown again: its continent list is back at no selection.
    QVERIFY(window.setupWindow().findChild<QComboBox *>(u"continentList"_s)->currentIndex() == -1);
}

// Out of the task bar, a minimized setup window is found again by the
// Setup button alone: it comes back as it was, in front.
void TestSetupWindow::setupButtonBringsBackAMinimizedSetup()
{
    MainWindow &window = m_fixture->start();
    window.show();
    SetupWindow &setup = window.setupWindow();
    setup.showMinimized();
    QVERIFY(setup.isMinimized());
    m_fixture->mainControl<QPushButton>("setupButton")->click();
    // A minimized window also counts as visible in Qt, so this line alone would pass without any
    // restoring; the next one tells the two apart.
    QVERIFY(setup.isVisible());
    QVERIFY(!setup.isMinimized());
}

// Every control's place and caption, to see that a note changes none.
QStringList placesAndCaptions(const QWidget &window)
{
    // Starts with the window's size, such as "319x141", then adds one entry for each descendant
    // widget in the order findChildren gives. Two lists from the same dialog can therefore be
    // compared entry by entry.
    QStringList seen{u"%1x%2"_s.arg(window.width()).arg(window.height())};
    for (const QWidget *control : window.findChildren<QWidget *>()) {
        const QRect place = control->geometry();
        // Stays empty for widgets of other kinds, such as the lists. The chosen city is thus left
        // out, and going from UTC/GMT to Tokyo does not count as a difference.
        QString caption;
        if (const auto *box = qobject_cast<const QGroupBox *>(control))
            caption = box->title();
        else if (const auto *button = qobject_cast<const QPushButton *>(control))
            caption = button->text();
        else if (const auto *label = qobject_cast<const QLabel *>(control))
            caption = label->text();
        // The caption is filled in last, so a percent sign in it cannot be taken for a placeholder
        // by a later arg().
        seen.append(u"%1 %2,%3 %4x%5 %6"_s.arg(control->objectName())
                        .arg(place.x())
                        .arg(place.y())
                        .arg(place.width())
                        .arg(place.height())
                        .arg(caption));
    }
    return seen;
}

void TestSetupWindow::noteBesideTheCityWhileItsZoneIsNotTheComputers()
{
    // Set before the dialog opens, so that the note is worked out against UTC and not against the
    // zone of the machine running the test.
    const ScopedZone zone("UTC");
    SetupWindow &dialog = openDialog();
    QVERIFY(dialog.selectContinent(u"Europe"_s));
    QVERIFY(dialog.selectCity(u"UTC/GMT"_s));
    QCOMPARE(readToolTip(cityList()->toolTip()), QString());
    QVERIFY(cityList()->itemIcon(cityList()->currentIndex()).isNull());
    const QStringList agreeing = placesAndCaptions(dialog);

    QVERIFY(dialog.selectContinent(u"Asia"_s));
    QVERIFY(dialog.selectCity(u"Tokyo"_s));
    // Nine hours are 540 of the day's 1440 minutes, and 540 / 1440 * 1000 is 375 beats.
    QCOMPARE(readToolTip(cityList()->toolTip()),
             u"This computer's clock is on UTC; Tokyo is 9 hours ahead, so the count is 375 beats "
             "off: choose a city of this computer's time zone in Setup"_s);
    // The sign beside the city chosen, and beside no other.
    for (int index = 0; index < cityList()->count(); ++index)
        QCOMPARE(cityList()->itemIcon(index).isNull(), index != cityList()->currentIndex());
    // The note may show only as tooltip and icon: a resized window, a moved control or a changed
    // caption would make the lists differ.
    QCOMPARE(placesAndCaptions(dialog), agreeing);

    // Nothing is confirmed yet: the note is the chosen city's, not the
    // saved one's, and goes with a city of the computer's zone.
    QVERIFY(dialog.selectContinent(u"Europe"_s));
    QVERIFY(dialog.selectCity(u"UTC/GMT"_s));
    QCOMPARE(readToolTip(cityList()->toolTip()), QString());
    for (int index = 0; index < cityList()->count(); ++index)
        QVERIFY(cityList()->itemIcon(index).isNull());
}

void TestSetupWindow::windowLayout()
{
    SetupWindow &dialog = openDialog();
    QCOMPARE(dialog.windowTitle(), u"Setup (Tempelo)"_s);
    QCOMPARE(dialog.size(), QSize(319, 141));
    // Equal limits mean that the user cannot resize the window, which the fixed pixel places below
    // rely on.
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    QCOMPARE(dialog.geometry().topLeft(), QPoint(174, 248));
    QCOMPARE(dialog.windowType(), Qt::Tool);
    QVERIFY(
        !(dialog.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QVERIFY(dialog.windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(!dialog.windowIcon().isNull());

    // Places in the dialog's client area, in pixels at 96 dpi.
    const struct
    {
        const char *name;
        QRect place;
        QString caption;
    } controls[] = {
        {"locationFrame", {6, 0, 163, 105}, u"Location"_s},
        {"cityList", {12, 40, 151, 21}, {}},
        {"continentList", {12, 16, 151, 21}, {}},
        {"instructionLabel",
         {12, 64, 151, 33},
         u"Please choose your location and a city next to you."_s},
        {"okButton", {6, 112, 79, 25}, u"&OK"_s},
        {"cancelButton", {90, 112, 79, 25}, u"Can&cel"_s},
        {"calculateFrame", {174, 0, 139, 89}, u"Calculate"_s},
        {"fieldCaption", {180, 16, 49, 41}, u"Time 24h                   Beats @"_s},
        {"hoursField", {228, 16, 19, 19}, u"00"_s},
        {"hoursSeparator", {252, 16, 7, 17}, u":"_s},
        {"minutesField", {258, 16, 19, 19}, u"00"_s},
        {"minutesSeparator", {282, 16, 7, 17}, u":"_s},
        {"secondsField", {288, 16, 19, 19}, u"00"_s},
        {"beatsField", {228, 40, 25, 19}, u"000"_s},
        {"toBeatsButton", {180, 64, 61, 17}, u"&Time -> B"_s},
        {"toTimeButton", {246, 64, 61, 17}, u"&Beats -> T"_s},
    };
    for (const auto &control : controls) {
        auto *widget = dialog.findChild<QWidget *>(QLatin1StringView(control.name));
        QVERIFY2(widget, control.name);
        // Mapped to the dialog, because a widget's own position is relative to its parent. A field
        // at 54,16 inside a frame at 174,0 is compared as 228,16, so the table holds whether or
        // not a control is nested.
        const QRect place(widget->mapTo(&dialog, QPoint(0, 0)), widget->size());
        QCOMPARE(place, control.place);
        // The two lists match none of these branches, so their empty captions in the table are not
        // compared; only their places are.
        if (auto *box = qobject_cast<QGroupBox *>(widget))
            QCOMPARE(box->title(), control.caption);
        else if (auto *button = qobject_cast<QPushButton *>(widget))
            QCOMPARE(button->text(), control.caption);
        else if (auto *label = qobject_cast<QLabel *>(widget))
            QCOMPARE(label->text(), control.caption);
        else if (auto *field = qobject_cast<QLineEdit *>(widget))
            QCOMPARE(field->text(), control.caption);
    }
    QCOMPARE(continentList()->isEditable(), false);
    QCOMPARE(cityList()->isEditable(), false);
    // Continents keep the order of Locations, unlike the cities, which are sorted.
    QCOMPARE(items(continentList()), Locations::continentNames());
}

void TestSetupWindow::controlsSayWhatTheyAre()
{
    openDialog();
    const struct
    {
        const char *name;
        QString spoken;
    } controls[] = {{"continentList", u"Continent"_s},
                    {"cityList", u"City"_s},
                    {"hoursField", u"Hours"_s},
                    {"minutesField", u"Minutes"_s},
                    {"secondsField", u"Seconds"_s},
                    {"beatsField", u"Beats"_s},
                    {"okButton", u"OK"_s},
                    {"cancelButton", u"Cancel"_s},
                    {"toBeatsButton", u"Time -> B"_s},
                    {"toTimeButton", u"Beats -> T"_s}};
    for (const auto &control : controls) {
        auto *widget = m_fixture->dialogControl<QWidget>(control.name);
        QAccessibleInterface *spoken = QAccessible::queryAccessibleInterface(widget);
        // The query gives null for a widget without an accessible interface, so this stops before
        // the pointer is used and names the control at fault.
        QVERIFY2(spoken, control.name);
        // On Linux a list's accessible name is its current item, and what it
        // is for is read from its description.
        if (qobject_cast<QComboBox *>(widget))
            QCOMPARE(spoken->text(QAccessible::Description), control.spoken);
        else
            QCOMPARE(spoken->text(QAccessible::Name), control.spoken);
    }
}

void TestSetupWindow::tabVisitsEveryControlFromTheCityList()
{
    SetupWindow &dialog = openActiveDialog();
    QCOMPARE(QApplication::focusWidget(), cityList());

    // Starts after the city list, which has the focus on opening, and ends with it, so the last
    // step also proves that Tab wraps around.
    const char *tabOrder[] = {"continentList", "okButton",     "cancelButton", "hoursField",
                              "minutesField",  "secondsField", "beatsField",   "toBeatsButton",
                              "toTimeButton",  "cityList"};
    for (const char *name : tabOrder) {
        // Sent to whichever widget has the focus now, since each Tab moves it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QLatin1StringView(name));
    }
    QVERIFY(dialog.isVisible());
}

void TestSetupWindow::listsCannotBeTypedInto()
{
    SetupWindow &dialog = openActiveDialog();
    QTest::keyClicks(cityList(), u"zzz"_s);
    // Letters may still move the selection to another city, so the test asks only that the current
    // text is one of the list's own entries.
    QVERIFY(items(cityList()).contains(dialog.cityText()));
}

void TestSetupWindow::enterAndEscapeChangeNothing()
{
    SetupWindow &dialog = openActiveDialog();
    QTest::keyClick(cityList(), Qt::Key_Return);
    QTest::keyClick(cityList(), Qt::Key_Escape);
    QTest::keyClick(m_fixture->dialogControl<QLineEdit>("hoursField"), Qt::Key_Return);
    QVERIFY(dialog.isVisible());
    // The store was empty at the start, so a location saved by any of the three keys would show
    // here.
    QVERIFY(m_fixture->storeIsEmpty());
}

void TestSetupWindow::typingInAFieldIsLimitedToItsLength()
{
    openActiveDialog();
    auto *hours = m_fixture->dialogControl<QLineEdit>("hoursField");
    // The field already holds "00", its full length, so without selecting that text the typed
    // digits would have no room. With it replaced, "1" and "2" fit and "3" is dropped.
    hours->selectAll();
    QTest::keyClicks(hours, u"123"_s);
    QCOMPARE(hours->text(), u"12"_s);
}

void TestSetupWindow::altOConfirmsAChoiceMadeByKeyboard()
{
    SetupWindow &dialog = openActiveDialog();
    continentList()->setFocus();
    // Relies on Africa following Europe in the continent list; a new order in Locations would
    // change the city and the offset expected below.
    QTest::keyClick(continentList(), Qt::Key_Down); // from Europe to Africa
    QCOMPARE(dialog.continentText(), u"Africa"_s);
    QCOMPARE(dialog.cityText(), u"Cairo"_s);
    QTest::keyClick(&dialog, Qt::Key_O, Qt::AltModifier);
    QTRY_VERIFY(!m_fixture->dialog());
    QCOMPARE(m_fixture->stored(u"land"_s), u"Africa"_s);
    QCOMPARE(m_fixture->stored(u"zone"_s), u"120"_s);
}

void TestSetupWindow::calculatorWorksAtTheConfirmedOffset()
{
    m_fixture->storeLocation(u"Europe"_s, u"Berlin"_s, u"60"_s);
    SetupWindow &dialog = openActiveDialog();
    // A city chosen but not confirmed does not change the offset used.
    QVERIFY(dialog.selectContinent(u"Asia"_s));
    auto field = [this](const char *name) { return m_fixture->dialogControl<QLineEdit>(name); };
    // Opening the calculator fills in no current time: the fields start at zero although a
    // location is saved.
    const QStringList texts{field("hoursField")->text(), field("minutesField")->text(),
                            field("secondsField")->text(), field("beatsField")->text()};
    QCOMPARE(texts, (QStringList{u"00"_s, u"00"_s, u"00"_s, u"000"_s}));

    // From the city list: continent list, OK, Cancel, then the hours.
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), field("hoursField"));
    // Reaching a line edit by Tab selects its text, so the typed digits replace the "00" without a
    // call to selectAll(). The third Tab leaves the focus on the beats field.
    for (const QString &text : {u"14"_s, u"00"_s, u"29"_s}) {
        QTest::keyClicks(QApplication::focusWidget(), text);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QTest::keyClick(&dialog, Qt::Key_T, Qt::AltModifier);
    // At the saved offset of 60, 14:00:29 is 13:00:29 UTC, or 46829 seconds; divided by 86.4 that
    // is 542.002, so 542. An offset of 240 taken from the unconfirmed choice would give 417.
    QTRY_COMPARE(field("beatsField")->text(), u"542"_s);
}

// The rows after the first are near misses. Read as a floating-point number "6e1" would be 60, so
// that row fails if either reader accepts exponents.
void TestSetupWindow::windowAndCalculatorReadTheSavedOffsetAlike_data()
{
    QTest::addColumn<QString>("offset");
    QTest::addColumn<QString>("count"); // empty: neither gives one

    QTest::newRow("a number") << u"60"_s << u"542"_s;
    QTest::newRow("letters") << u"sixty"_s << QString();
    QTest::newRow("an exponent") << u"6e1"_s << QString();
    QTest::newRow("two signs") << u"+-60"_s << QString();
}

// The main window and the calculator take the one offset the location
// holds: where it is no number, the display stays blank and neither
// conversion changes a field.
void TestSetupWindow::windowAndCalculatorReadTheSavedOffsetAlike()
{
    QFETCH(QString, offset);
    QFETCH(QString, count);
    m_fixture->storeLocation(u"Europe"_s, u"Berlin"_s, offset);
    openDialog();
    // No tick is needed here: with an offset saved beforehand, the window shows its count on
    // starting.
    QCOMPARE(m_fixture->beatDisplay(), count);

    auto field = [this](const char *name) { return m_fixture->dialogControl<QLineEdit>(name); };
    field("hoursField")->setText(u"14"_s);
    m_fixture->dialogControl<QPushButton>("toBeatsButton")->click();
    // Without a usable offset the field keeps its starting "000" instead of being cleared.
    QCOMPARE(field("beatsField")->text(), count.isEmpty() ? u"000"_s : count);
    m_fixture->dialogControl<QPushButton>("toTimeButton")->click();
    // Converting back is not exact: 542 beats are 46828.8 seconds, or 13:00:28.8 UTC, which is
    // 14:00:28.8 at offset 60. Hours and minutes survive this, so the seconds are left unchecked.
    QCOMPARE(field("hoursField")->text(), u"14"_s);
    QCOMPARE(field("minutesField")->text(), u"00"_s);
}

// Creates the application object and runs the slots. The moc output is included after it because a
// Q_OBJECT class defined in a source file needs its generated code in that same file, below the
// class.
QTEST_MAIN(TestSetupWindow)
#include "tst_setupwindow.moc"

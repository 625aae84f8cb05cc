/*
 * Drives the conversions of the setup dialog through its widgets, by keyboard and by button
 * clicks. Each test stores a location and zone in a fresh fixture, opens the dialog from the main
 * window, fills fields and compares them after a conversion. Command3 turns the time in Text1 to
 * Text3 into the count in Text4, and Command5 goes the other way.
 */
#include "windowfixture.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QLineEdit>

using namespace Qt::StringLiterals;

class TestCalculator : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test and each data row, so no stored location, clock or window carries over
    // to the next.
    void init() { m_fixture = std::make_unique<WindowFixture>(); }
    void cleanup() { m_fixture.reset(); }

    void convertsByKeyboardAtTheHeldZone();
    void failedConversionChangesNoField();
    void convertsTheClocksTimeInSummer();
    void longCountsAreShownWhole_data();
    void longCountsAreShownWhole();
    void typingStaysWithinTheLimitAfterALongCount();

private:
    // Starts the main window and opens the dialog from it. The keyboard test types into the
    // focused widget, which needs the dialog to be the active window, so a timeout ends the run at
    // once. QVERIFY would not do here, since it returns without a value.
    Form2 &openDialog()
    {
        Form1 &form = m_fixture->start();
        form.show();
        m_fixture->mainControl<QPushButton>("Command1")->click();
        Form2 &dialog = *m_fixture->dialog();
        QApplication::setActiveWindow(&dialog);
        if (!QTest::qWaitForWindowActive(&dialog))
            qFatal("the setup dialog did not become active");
        return dialog;
    }
    QLineEdit *field(const char *name) const { return m_fixture->dialogControl<QLineEdit>(name); }
    QStringList texts() const
    {
        return {field("Text1")->text(), field("Text2")->text(), field("Text3")->text(),
                field("Text4")->text()};
    }
    // The keys go to whichever widget has the focus, so a wrong tab order shows up as text in the
    // wrong field. Entering a line edit with Tab selects its text, and the typed digits replace
    // it.
    static void typeAndTab(const QString &text)
    {
        QTest::keyClicks(QApplication::focusWidget(), text);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }

    std::unique_ptr<WindowFixture> m_fixture;
};

void TestCalculator::convertsByKeyboardAtTheHeldZone()
{
    m_fixture->storeLocation(u"Europe"_s, u"Berlin"_s, u"60"_s);
    Form2 &dialog = openDialog();
    // A city chosen but not confirmed does not change the zone used.
    QVERIFY(dialog.selectContinent(u"Asia"_s));
    QCOMPARE(texts(), (QStringList{u"00"_s, u"00"_s, u"00"_s, u"000"_s}));

    // From the city list: continent list, OK, Cancel, then the hours.
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), field("Text1"));
    typeAndTab(u"14"_s);
    typeAndTab(u"00"_s);
    typeAndTab(u"29"_s);
    // 14:00:29 less 60 minutes is 46829 seconds, or 542.002 thousandths of a day.
    QTest::keyClick(&dialog, Qt::Key_T, Qt::AltModifier);
    QTRY_COMPARE(field("Text4")->text(), u"542"_s);

    QCOMPARE(QApplication::focusWidget(), field("Text4"));
    QTest::keyClick(field("Text4"), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field("Text4"), u"500"_s);
    QTest::keyClick(&dialog, Qt::Key_B, Qt::AltModifier);
    // 500 thousandths are 43200 seconds; with the 60 minutes of the zone added that is 13:00:00.
    QTRY_COMPARE(texts(), (QStringList{u"13"_s, u"00"_s, u"00"_s, u"500"_s}));

    // Midnight at the location, as the dialog opens: the sign stays.
    m_fixture->dialogControl<QPushButton>("Command2")->click();
    WindowFixture::settle();
    openDialog();
    m_fixture->dialogControl<QPushButton>("Command3")->click();
    QCOMPARE(field("Text4")->text(), u"-42"_s);
    m_fixture->dialogControl<QPushButton>("Command5")->click();
    // -42 * 86.4 is -3628.8 seconds, and adding the zone's 3600 leaves -28.8. That is before
    // midnight, so the time wraps to 23:59:31 while the count keeps its sign.
    QCOMPARE(texts(), (QStringList{u"23"_s, u"59"_s, u"31"_s, u"-42"_s}));
}

void TestCalculator::convertsTheClocksTimeInSummer()
{
    // Sydney in December, on summer time: the time the clock shows gives
    // the count the main window shows.
    m_fixture->storeLocation(u"Australia"_s, u"Sydney"_s, u"600"_s);
    m_fixture->now = QTime(15, 8, 0);
    m_fixture->summerShift = 3600;
    openDialog();
    const QString shown = m_fixture->beatDisplay();
    // 15:08 less 600 minutes and the extra hour is 14880 seconds, which gives 172.2; without the
    // summer shift the count would be 214.
    QCOMPARE(shown, u"172"_s);
    field("Text1")->setText(u"15"_s);
    field("Text2")->setText(u"08"_s);
    m_fixture->dialogControl<QPushButton>("Command3")->click();
    QCOMPARE(field("Text4")->text(), shown);

    field("Text2")->setText(u"00"_s);
    m_fixture->dialogControl<QPushButton>("Command3")->click();
    QCOMPARE(field("Text4")->text(), u"167"_s);
    m_fixture->dialogControl<QPushButton>("Command5")->click();
    // 167 stands for 14428.8 seconds; adding 39600 gives 15:00:29 and not the 15:00:00 it was made
    // from, because the count was rounded up from 166.67.
    QCOMPARE(texts(), (QStringList{u"15"_s, u"00"_s, u"29"_s, u"167"_s}));
}

void TestCalculator::failedConversionChangesNoField()
{
    m_fixture->storeLocation(u"Europe"_s, u"Berlin"_s, u"abc"_s);
    openDialog();
    field("Text1")->setText(u"12"_s);
    field("Text4")->setText(u"500"_s);
    const QStringList before = texts();
    m_fixture->dialogControl<QPushButton>("Command3")->click();
    m_fixture->dialogControl<QPushButton>("Command5")->click();
    QCOMPARE(texts(), before);

    // Hours past the day reset the time whatever the zone holds.
    field("Text1")->setText(u"24"_s);
    m_fixture->dialogControl<QPushButton>("Command3")->click();
    // The count stays at 500: the reset touches the time alone.
    QCOMPARE(texts(), (QStringList{u"00"_s, u"00"_s, u"00"_s, u"500"_s}));
}

void TestCalculator::longCountsAreShownWhole_data()
{
    QTest::addColumn<QString>("zone");
    QTest::addColumn<QString>("hours");
    QTest::addColumn<QString>("count");
    QTest::newRow("1083") << u"-360"_s << u"20"_s << u"1083"_s;
    QTest::newRow("-531") << u"765"_s << u"00"_s << u"-531"_s;
    QTest::newRow("1417") << u"-600"_s << u"23"_s << u"1417"_s;
}

void TestCalculator::longCountsAreShownWhole()
{
    QFETCH(QString, zone);
    QFETCH(QString, hours);
    QFETCH(QString, count);
    m_fixture->storeLocation(QString(), QString(), zone);
    openDialog();
    field("Text1")->setText(hours);
    // This row needs the end of the hour as well: 23:00:00 at -600 would give 1375, while 23:59:59
    // gives 1417.
    if (hours == u"23") {
        field("Text2")->setText(u"59"_s);
        field("Text3")->setText(u"59"_s);
    }
    m_fixture->dialogControl<QPushButton>("Command3")->click();
    QLineEdit *beats = field("Text4");
    QCOMPARE(beats->text(), count);
    // The whole text lies inside the field, nothing scrolled out of sight:
    // with the cursor behind the last digit, the first one still starts
    // inside the frame.
    beats->end(false);
    const qreal textWidth = QFontMetricsF(beats->font()).horizontalAdvance(count);
    // The cursor's rectangle is a little wider than the cursor, around it.
    const QRect around = beats->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const qreal cursor = around.left() + around.width() / 2.0;
    // Cursor less text width is where the first digit starts; in a field that had scrolled, that
    // point would lie left of the frame.
    QVERIFY(cursor - textWidth >= 1);
    QVERIFY(cursor < beats->width() - 1);
}

void TestCalculator::typingStaysWithinTheLimitAfterALongCount()
{
    m_fixture->storeLocation(QString(), QString(), u"-360"_s);
    openDialog();
    field("Text1")->setText(u"20"_s);
    m_fixture->dialogControl<QPushButton>("Command3")->click();
    QLineEdit *beats = field("Text4");
    QCOMPARE(beats->text(), u"1083"_s);

    // The user may shorten the written count, never type it longer.
    beats->setFocus();
    beats->end(false);
    QTest::keyClicks(beats, u"5"_s);
    QCOMPARE(beats->text(), u"1083"_s);
    QTest::keyClick(beats, Qt::Key_Backspace);
    QCOMPARE(beats->text(), u"108"_s);
    // Typing stops at three characters; the four written by the conversion do not raise that limit
    // for what follows.
    QTest::keyClicks(beats, u"45"_s);
    QCOMPARE(beats->text(), u"108"_s);
}

QTEST_MAIN(TestCalculator)
#include "tst_calculator.moc"

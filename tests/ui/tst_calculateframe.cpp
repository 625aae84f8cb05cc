#include "calculatorfixture.h"
#include "scopedzone.h"

#include <QDateTime>
#include <QFontMetricsF>

using namespace Qt::StringLiterals;

class TestCalculateFrame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { m_fixture = std::make_unique<CalculatorFixture>(); }
    void cleanup() { m_fixture.reset(); }

    void convertsByKeyboardAtTheHeldOffset();
    void failedConversionChangesNoField();
    void convertsTheClocksTimeInSummer();
    void convertsAsTheClocksShowOnTheDayOfASwitch();
    void longCountsAreShownWhole_data();
    void longCountsAreShownWhole();
    void typingStaysWithinTheLimitAfterALongCount();
    void convertsBothWaysOnTheBasis();

private:
    QLineEdit *field(const char *name) const { return m_fixture->field(name); }
    QStringList texts() const { return m_fixture->texts(); }
    void click(const char *name) const { m_fixture->button(name)->click(); }
    static void typeAndTab(const QString &text)
    {
        QTest::keyClicks(QApplication::focusWidget(), text);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }

    std::unique_ptr<CalculatorFixture> m_fixture;
};

void TestCalculateFrame::convertsByKeyboardAtTheHeldOffset()
{
    CalculateFrame &calculator = m_fixture->start(u"60"_s);
    QCOMPARE(texts(), (QStringList{u"00"_s, u"00"_s, u"00"_s, u"000"_s}));

    // The focus starts on the hours; typing replaces their text, as after
    // the tab key brought the focus there.
    QCOMPARE(QApplication::focusWidget(), field("hoursField"));
    field("hoursField")->selectAll();
    typeAndTab(u"14"_s);
    typeAndTab(u"00"_s);
    typeAndTab(u"29"_s);
    QTest::keyClick(&calculator, Qt::Key_T, Qt::AltModifier);
    QTRY_COMPARE(field("beatsField")->text(), u"542"_s);

    QCOMPARE(QApplication::focusWidget(), field("beatsField"));
    QTest::keyClick(field("beatsField"), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field("beatsField"), u"500"_s);
    QTest::keyClick(&calculator, Qt::Key_B, Qt::AltModifier);
    QTRY_COMPARE(texts(), (QStringList{u"13"_s, u"00"_s, u"00"_s, u"500"_s}));

    // Midnight at the location, as a new calculator opens: the sign stays.
    m_fixture->start(u"60"_s);
    click("toBeatsButton");
    QCOMPARE(field("beatsField")->text(), u"-42"_s);
    click("toTimeButton");
    QCOMPARE(texts(), (QStringList{u"23"_s, u"59"_s, u"31"_s, u"-42"_s}));
}

void TestCalculateFrame::failedConversionChangesNoField()
{
    m_fixture->start(u"abc"_s);
    field("hoursField")->setText(u"12"_s);
    field("beatsField")->setText(u"500"_s);
    const QStringList before = texts();
    click("toBeatsButton");
    click("toTimeButton");
    QCOMPARE(texts(), before);

    // Hours past the day reset the time whatever the offset holds.
    field("hoursField")->setText(u"24"_s);
    click("toBeatsButton");
    QCOMPARE(texts(), (QStringList{u"00"_s, u"00"_s, u"00"_s, u"500"_s}));
}

void TestCalculateFrame::convertsTheClocksTimeInSummer()
{
    // Sydney in December, on summer time: the time the clock shows, 15:08,
    // gives the count of that moment, the one the main window shows then.
    m_fixture->now = QTime(15, 8, 0);
    m_fixture->summerShift = 3600;
    m_fixture->start(u"600"_s);
    m_fixture->setTime(u"15"_s, u"08"_s, u"00"_s);
    click("toBeatsButton");
    QCOMPARE(field("beatsField")->text(), u"172"_s);

    field("minutesField")->setText(u"00"_s);
    click("toBeatsButton");
    QCOMPARE(field("beatsField")->text(), u"167"_s);
    click("toTimeButton");
    QCOMPARE(texts(), (QStringList{u"15"_s, u"00"_s, u"29"_s, u"167"_s}));
}

void TestCalculateFrame::convertsAsTheClocksShowOnTheDayOfASwitch()
{
    // Berlin at 01:30 on the morning summer time begins, still on winter
    // time: 14:00 that afternoon is 12:00 UTC, the count 500.
    const ScopedZone berlin("Europe/Berlin");
    m_fixture->clock = [] {
        return Clock::readingAt(
            QDateTime::fromString(u"2026-03-29T00:30:00Z"_s, Qt::ISODate).toSecsSinceEpoch());
    };
    m_fixture->start(u"60"_s);
    m_fixture->setTime(u"14"_s, u"00"_s, u"00"_s);
    click("toBeatsButton");
    QCOMPARE(field("beatsField")->text(), u"500"_s);
    field("hoursField")->setText(u"99"_s);
    click("toTimeButton");
    QCOMPARE(texts(), (QStringList{u"14"_s, u"00"_s, u"00"_s, u"500"_s}));
}

void TestCalculateFrame::longCountsAreShownWhole_data()
{
    QTest::addColumn<QString>("offset");
    QTest::addColumn<QString>("hours");
    QTest::addColumn<QString>("minutes");
    QTest::addColumn<QString>("seconds");
    QTest::addColumn<QString>("count");
    QTest::newRow("1083") << u"-360"_s << u"20"_s << u"00"_s << u"00"_s << u"1083"_s;
    QTest::newRow("-531") << u"765"_s << u"00"_s << u"00"_s << u"00"_s << u"-531"_s;
    QTest::newRow("1417") << u"-600"_s << u"23"_s << u"59"_s << u"59"_s << u"1417"_s;
}

void TestCalculateFrame::longCountsAreShownWhole()
{
    QFETCH(QString, offset);
    QFETCH(QString, hours);
    QFETCH(QString, minutes);
    QFETCH(QString, seconds);
    QFETCH(QString, count);
    m_fixture->start(offset);
    m_fixture->setTime(hours, minutes, seconds);
    click("toBeatsButton");
    QLineEdit *beats = field("beatsField");
    QCOMPARE(beats->text(), count);
    // The whole text lies inside the field, nothing scrolled out of sight:
    // with the cursor behind the last digit, the first one still starts
    // inside the frame.
    beats->end(false);
    const qreal textWidth = QFontMetricsF(beats->font()).horizontalAdvance(count);
    // The cursor's rectangle is a little wider than the cursor, around it.
    const QRect around = beats->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const qreal cursor = around.left() + around.width() / 2.0;
    QVERIFY(cursor - textWidth >= 1);
    QVERIFY(cursor < beats->width() - 1);
}

void TestCalculateFrame::typingStaysWithinTheLimitAfterALongCount()
{
    m_fixture->start(u"-360"_s);
    field("hoursField")->setText(u"20"_s);
    click("toBeatsButton");
    QLineEdit *beats = field("beatsField");
    QCOMPARE(beats->text(), u"1083"_s);

    // The user may shorten the written count, never type it longer.
    beats->setFocus();
    beats->end(false);
    QTest::keyClicks(beats, u"5"_s);
    QCOMPARE(beats->text(), u"1083"_s);
    QTest::keyClick(beats, Qt::Key_Backspace);
    QCOMPARE(beats->text(), u"108"_s);
    QTest::keyClicks(beats, u"45"_s);
    QCOMPARE(beats->text(), u"108"_s);
}

void TestCalculateFrame::convertsBothWaysOnTheBasis()
{
    // Berlin's 14:00 in winter: @542 on UTC, @583 on Biel Mean Time, the
    // counts the main window shows then on each.
    m_fixture->start(u"60"_s);
    m_fixture->setTime(u"14"_s, u"00"_s, u"00"_s);
    click("toBeatsButton");
    QCOMPARE(field("beatsField")->text(), u"542"_s);

    m_fixture->basis.choose(CountBasis::Basis::BielMeanTime);
    click("toBeatsButton");
    QCOMPARE(field("beatsField")->text(), u"583"_s);
    // And back: @583 on Biel Mean Time begins a little before 14:00 in
    // Berlin, at 13:59:31.2, so its first whole second is 13:59:32; @542
    // begins an hour earlier.
    click("toTimeButton");
    QCOMPARE(texts(), (QStringList{u"13"_s, u"59"_s, u"32"_s, u"583"_s}));
    field("beatsField")->setText(u"542"_s);
    click("toTimeButton");
    QCOMPARE(texts(), (QStringList{u"13"_s, u"00"_s, u"29"_s, u"542"_s}));
}

QTEST_MAIN(TestCalculateFrame)
#include "tst_calculateframe.moc"

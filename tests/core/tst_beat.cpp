/*
 * Checks the beat count of a time of day along two paths. The table-driven tests send typed texts
 * through number reading and Calculation::timeToBeats, and compare the count as text or expect
 * none. The exhaustive test calls Beat::beatCount directly and compares it with a quotient worked
 * out in whole numbers. Both expect seconds since UTC midnight * 1000 / 86400, rounded half to
 * even and not wrapped into 0 to 999.
 */
#include "beat.h"
#include "calculation.h"
#include "localecheck.h"
#include "numbers.h"

#include <QLocale>
#include <QTest>

#include <cstdint>

using namespace Qt::StringLiterals;

namespace {

// The count of a time of day typed into the calculator, at the offset
// given as the settings keep it: the texts read as numbers, then the count.
std::optional<QString> countOfTexts(const QString &hours, const QString &minutes,
                                    const QString &seconds, const QString &offset)
{
    // Only the offset is turned into a number here; the three time texts go in as typed. A text
    // that is no number, in either place, has to come back as missing fields.
    const auto fields =
        Calculation::timeToBeats({hours, minutes, seconds, u"000"_s}, Numbers::readNumber(offset));
    if (!fields)
        return std::nullopt;
    return fields->beats;
}

} // namespace

class TestBeat : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { checkTheGivenLocale(); }
    // Qt Test pairs a slot with its _data slot by name, so the two must be renamed together.
    void countsBeats_data();
    void countsBeats();
    void countFailsWithoutANumber_data();
    void countFailsWithoutANumber();
    void countIsExactForEveryTableOffsetAndSecond();
};

void TestBeat::countsBeats_data()
{
    QTest::addColumn<QString>("hours");
    QTest::addColumn<QString>("minutes");
    QTest::addColumn<QString>("seconds");
    QTest::addColumn<QString>("offset");
    QTest::addColumn<int>("count");

    // The offset is minutes east of UTC and is subtracted: 14:00:00 is 50400 s, less 3600 s gives
    // 46800 s, and 46800000 / 86400 = 541.67 becomes 542.
    QTest::newRow("Berlin at two") << u"14"_s << u"00"_s << u"00"_s << u"60"_s << 542;
    QTest::newRow("Berlin at noon") << u"12"_s << u"00"_s << u"00"_s << u"60"_s << 458;
    QTest::newRow("above 999, not wrapped") << u"20"_s << u"00"_s << u"00"_s << u"-360"_s << 1083;
    QTest::newRow("negative, not wrapped") << u"08"_s << u"00"_s << u"00"_s << u"540"_s << -42;
    // One second before zero is about -0.01 beats; the text must be "0", without a minus sign.
    QTest::newRow("one second before zero") << u"00"_s << u"59"_s << u"59"_s << u"60"_s << 0;
    // This row and the next hold exact ties: 216 s gives 2.5 and goes to 2, 648 s gives 7.5 and
    // goes to 8. Rounding halves up would break the first.
    QTest::newRow("exact half down") << u"01"_s << u"03"_s << u"36"_s << u"60"_s << 2;
    QTest::newRow("exact half up") << u"00"_s << u"10"_s << u"48"_s << u"0"_s << 8;
    QTest::newRow("lowest in the table") << u"00"_s << u"00"_s << u"00"_s << u"765"_s << -531;
    QTest::newRow("highest in the table") << u"23"_s << u"59"_s << u"59"_s << u"-600"_s << 1417;
    QTest::newRow("UTC midnight") << u"00"_s << u"00"_s << u"00"_s << u"0"_s << 0;
    QTest::newRow("half an hour typed") << u"0.5"_s << u"00"_s << u"00"_s << u"0"_s << 21;
    QTest::newRow("negative hour typed") << u"-1"_s << u"00"_s << u"00"_s << u"60"_s << -83;
    // The last two rows reach the ends of a signed 16-bit count: 32767.35 and -32768.06 still
    // round into range.
    QTest::newRow("largest offset west") << u"23"_s << u"59"_s << u"59"_s << u"-45745"_s << 32767;
    QTest::newRow("largest offset east") << u"00"_s << u"00"_s << u"00"_s << u"47186"_s << -32768;
}

void TestBeat::countsBeats()
{
    QFETCH(QString, hours);
    QFETCH(QString, minutes);
    QFETCH(QString, seconds);
    QFETCH(QString, offset);
    QFETCH(int, count);
    // Texts in the system locale: swap the point for its separator.
    const QString point = QLocale::system().decimalPoint();
    // Only the hours column holds a fraction, so only it needs the swap; with a decimal comma
    // "0.5" becomes "0,5".
    hours.replace(u'.', point);
    QCOMPARE(countOfTexts(hours, minutes, seconds, offset), QString::number(count));
}

void TestBeat::countFailsWithoutANumber_data()
{
    QTest::addColumn<QString>("hours");
    QTest::addColumn<QString>("minutes");
    QTest::addColumn<QString>("seconds");
    QTest::addColumn<QString>("offset");

    QTest::newRow("empty offset") << u"14"_s << u"00"_s << u"00"_s << QString();
    QTest::newRow("letters for offset") << u"14"_s << u"00"_s << u"00"_s << u"abc"_s;
    QTest::newRow("empty hours") << QString() << u"00"_s << u"00"_s << u"60"_s;
    QTest::newRow("letters for seconds") << u"14"_s << u"00"_s << u"x"_s << u"60"_s;
    // One minute of offset beyond the largest accepted ones: the counts would be 32768 and -32769,
    // which 16 bits can't hold, so no count may come back.
    QTest::newRow("too far west") << u"23"_s << u"59"_s << u"59"_s << u"-45746"_s;
    QTest::newRow("too far east") << u"00"_s << u"00"_s << u"00"_s << u"47187"_s;
}

void TestBeat::countFailsWithoutANumber()
{
    QFETCH(QString, hours);
    QFETCH(QString, minutes);
    QFETCH(QString, seconds);
    QFETCH(QString, offset);
    QVERIFY(!countOfTexts(hours, minutes, seconds, offset));
}

void TestBeat::countIsExactForEveryTableOffsetAndSecond()
{
    // The count must be the exact quotient seconds * 1000 / 86400 rounded
    // half to even, for every second of the day at every offset the table
    // holds: worked out here in whole numbers only.
    const int offsets[] = {-600, -540, -480, -420, -360, -300, -240, -210, -180, -120,
                           -60,  0,    60,   120,  180,  210,  240,  330,  345,  360,
                           390,  420,  480,  540,  570,  600,  660,  720,  765};
    for (const int offset : offsets) {
        for (int second = 0; second < 86400; ++second) {
            const std::int64_t t = second - std::int64_t(offset) * 60;
            const std::int64_t numerator = t * 1000;
            std::int64_t quotient = numerator / 86400;
            std::int64_t remainder = numerator % 86400;
            // Division truncates towards zero, so a negative time needs moving to the floor: -3600
            // s gives -41 remainder -57600, which becomes -42 remainder 28800.
            if (remainder < 0) {
                remainder += 86400;
                --quotient;
            }
            // With the remainder now in 0 to 86399, this rounds up above a half, and at a half
            // only from an odd quotient. Testing != 0 also covers negative odd quotients, whose %
            // 2 is -1.
            if (remainder * 2 > 86400 || (remainder * 2 == 86400 && quotient % 2 != 0))
                ++quotient;
            const auto count =
                Beat::beatCount(second / 3600, second / 60 % 60, second % 60, double(offset));
            // QFAIL returns from the test, so the first mismatch ends both loops and names its
            // offset and second.
            if (count != std::int16_t(quotient))
                QFAIL(qPrintable(u"offset %1, second %2"_s.arg(offset).arg(second)));
        }
    }
}

QTEST_GUILESS_MAIN(TestBeat)
#include "tst_beat.moc"

/*
 * Checks the arithmetic that turns a local time and a zone offset in minutes into a count of
 * thousandths of a day, from reading the typed text to writing the result. The offset is
 * subtracted from the local time, the difference is scaled by 1000 / 86400 and rounded half to
 * even into 16 bits, and a count below 0 or above 999 is not wrapped. Most checks run over tables
 * of rows, and one long loop compares the count with an integer calculation of its own.
 */
#include "beat.h"

#include <QLocale>
#include <QTest>

#include <cmath>
#include <cstdint>
#include <limits>

using namespace Qt::StringLiterals;

// Qt Test finds the tests through the private slots, so a new one has to be declared there. A slot
// whose name ends in _data runs first and fills a table; its partner then runs once for each row,
// and the two names must match apart from that ending.
class TestBeat : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void readsNumbers_data();
    void readsNumbers();
    void rejectsOtherTexts_data();
    void rejectsOtherTexts();
    void readsWithTheSystemLocale();

    void roundsHalvesToEven_data();
    void roundsHalvesToEven();
    void roundingFailsOutsideTheWidth_data();
    void roundingFailsOutsideTheWidth();

    void countsBeats_data();
    void countsBeats();
    void countFailsWithoutANumber_data();
    void countFailsWithoutANumber();
    void countIsExactForEveryTableOffsetAndSecond();

    void writesWholeNumbers_data();
    void writesWholeNumbers();
};

void TestBeat::readsNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("point");
    QTest::addColumn<double>("value");

    QTest::newRow("plain") << u"60"_s << u"."_s << 60.0;
    QTest::newRow("negative zone") << u"-360"_s << u"."_s << -360.0;
    QTest::newRow("plus sign") << u"+5"_s << u"."_s << 5.0;
    QTest::newRow("leading zero") << u"09"_s << u"."_s << 9.0;
    QTest::newRow("spaces around") << u" 12 "_s << u"."_s << 12.0;
    QTest::newRow("many spaces around") << u"   60    "_s << u"."_s << 60.0;
    QTest::newRow("digit and separator") << u"1."_s << u"."_s << 1.0;
    QTest::newRow("separator and digit") << u".5"_s << u"."_s << 0.5;
    QTest::newRow("negative half") << u"-.5"_s << u"."_s << -0.5;
    QTest::newRow("comma separator") << u"0,5"_s << u","_s << 0.5;
    QTest::newRow("nearest double") << u"0.1"_s << u"."_s << 0.1;
    QTest::newRow("long digits round correctly")
        << u"0.1000000000000000055511151231257827"_s << u"."_s << 0.1;
    // 2^53 + 1 lies exactly between the doubles 9007199254740992 and 9007199254740994; the tie
    // goes to the one with the even significand, here the lower.
    QTest::newRow("halfway rounds to even")
        << u"9007199254740993"_s << u"."_s << 9007199254740992.0;
    QTest::newRow("zero with sign") << u"-0"_s << u"."_s << 0.0;
    // Beyond the doubles' range the nearest double is infinity or zero; no
    // count or time can be made of them, but they are numbers.
    QTest::newRow("past the largest double")
        << (u"1"_s + QString(309, u'0')) << u"."_s << std::numeric_limits<double>::infinity();
    QTest::newRow("below the smallest double")
        << (u"0."_s + QString(400, u'0') + u"1"_s) << u"."_s << 0.0;
}

void TestBeat::readsNumbers()
{
    QFETCH(QString, text);
    QFETCH(QString, point);
    QFETCH(double, value);
    const auto read = Beat::readNumber(text, point);
    // A failed QVERIFY leaves the function, so the dereference below is reached only with a value.
    QVERIFY(read);
    QCOMPARE(*read, value);
}

void TestBeat::rejectsOtherTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("point");

    QTest::newRow("empty") << QString() << u"."_s;
    QTest::newRow("only spaces") << u"   "_s << u"."_s;
    QTest::newRow("only a sign") << u"-"_s << u"."_s;
    QTest::newRow("only the separator") << u"."_s << u"."_s;
    QTest::newRow("letters") << u"abc"_s << u"."_s;
    QTest::newRow("two separators") << u"1.2.3"_s << u"."_s;
    QTest::newRow("other locale's separator") << u"0.5"_s << u","_s;
    QTest::newRow("group separator") << u"1,000"_s << u"."_s;
    QTest::newRow("exponent") << u"1e9"_s << u"."_s;
    QTest::newRow("hexadecimal") << u"0x3C"_s << u"."_s;
    QTest::newRow("infinity") << u"inf"_s << u"."_s;
    QTest::newRow("not a number") << u"nan"_s << u"."_s;
    QTest::newRow("sign behind") << u"60-"_s << u"."_s;
    QTest::newRow("two signs") << u"--1"_s << u"."_s;
    QTest::newRow("space inside") << u"1 2"_s << u"."_s;
    QTest::newRow("space after sign") << u"- 1"_s << u"."_s;
    QTest::newRow("tab") << u"\t60"_s << u"."_s;
    // These are the digits 6 and 0 of another script. Unicode classes them as digits, so a general
    // digit test would let them through.
    QTest::newRow("arabic-indic digits") << u"\u0666\u0660"_s << u"."_s;
}

void TestBeat::rejectsOtherTexts()
{
    QFETCH(QString, text);
    QFETCH(QString, point);
    QVERIFY(!Beat::readNumber(text, point));
}

void TestBeat::readsWithTheSystemLocale()
{
    // Run once in a point locale and once in a comma locale.
    const QString point = QLocale::system().decimalPoint();
    // Called without a separator, readNumber goes by the system locale, so the text is built with
    // that locale's separator first.
    const QString half = u"0"_s + point + u"5"_s;
    QCOMPARE(Beat::readNumber(half), 0.5);
    QVERIFY(!Beat::readNumber(point == u"." ? u"0,5" : u"0.5"));
}

void TestBeat::roundsHalvesToEven_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("rounded");

    QTest::newRow("2.5 down to even") << 2.5 << 2;
    QTest::newRow("7.5 up to even") << 7.5 << 8;
    QTest::newRow("-2.5 to even") << -2.5 << -2;
    QTest::newRow("below half") << 541.67 << 542;
    QTest::newRow("negative") << -41.67 << -42;
    QTest::newRow("small negative to zero") << -0.0116 << 0;
    QTest::newRow("largest") << 32767.4 << 32767;
    // The value lies below the smallest 16-bit number, yet the tie rounds back onto it, so the
    // range has to be checked after rounding and not before.
    QTest::newRow("smallest, half to even") << -32768.5 << -32768;
}

void TestBeat::roundsHalvesToEven()
{
    QFETCH(double, value);
    QFETCH(int, rounded);
    QCOMPARE(Beat::roundEven16(value), std::int16_t(rounded));
    QCOMPARE(Beat::roundEven32(value), std::int32_t(rounded));
}

void TestBeat::roundingFailsOutsideTheWidth_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("fits32");

    // The tie between 32767 and 32768 goes to the even 32768, one more than 16 bits hold;
    // 2147483647.5 does the same to 32 bits.
    QTest::newRow("just above 16 bits") << 32767.5 << true;
    QTest::newRow("just below 16 bits") << -32768.6 << true;
    QTest::newRow("just above 32 bits") << 2147483647.5 << false;
    QTest::newRow("just below 32 bits") << -2147483648.6 << false;
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << false;
    // A NaN compares false with both limits, so a check for "below the lowest or above the
    // highest" would not catch it.
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << false;
}

void TestBeat::roundingFailsOutsideTheWidth()
{
    QFETCH(double, value);
    QFETCH(bool, fits32);
    // Each row lies outside 16 bits; the column tells whether 32 bits still hold the rounded
    // value.
    QVERIFY(!Beat::roundEven16(value));
    QCOMPARE(Beat::roundEven32(value).has_value(), fits32);
}

void TestBeat::countsBeats_data()
{
    QTest::addColumn<QString>("hours");
    QTest::addColumn<QString>("minutes");
    QTest::addColumn<QString>("seconds");
    QTest::addColumn<QString>("zone");
    QTest::addColumn<int>("count");

    // 14:00 less 60 minutes is 46800 seconds; 46800 * 1000 / 86400 is 541.67, which rounds to 542.
    QTest::newRow("Berlin at two") << u"14"_s << u"00"_s << u"00"_s << u"60"_s << 542;
    QTest::newRow("Berlin at noon") << u"12"_s << u"00"_s << u"00"_s << u"60"_s << 458;
    QTest::newRow("above 999, not wrapped") << u"20"_s << u"00"_s << u"00"_s << u"-360"_s << 1083;
    // 08:00 less 540 minutes is -3600 seconds, which gives -41.67 and so -42; wrapped into 0 to
    // 999 it would be 958.
    QTest::newRow("negative, not wrapped") << u"08"_s << u"00"_s << u"00"_s << u"540"_s << -42;
    QTest::newRow("one second before zero") << u"00"_s << u"59"_s << u"59"_s << u"60"_s << 0;
    // 01:03:36 less an hour leaves 216 seconds, exactly 2.5. The next row has 648 seconds, exactly
    // 7.5, so the two ties round in opposite directions.
    QTest::newRow("exact half down") << u"01"_s << u"03"_s << u"36"_s << u"60"_s << 2;
    QTest::newRow("exact half up") << u"00"_s << u"10"_s << u"48"_s << u"0"_s << 8;
    QTest::newRow("lowest in the table") << u"00"_s << u"00"_s << u"00"_s << u"765"_s << -531;
    QTest::newRow("highest in the table") << u"23"_s << u"59"_s << u"59"_s << u"-600"_s << 1417;
    QTest::newRow("UTC midnight") << u"00"_s << u"00"_s << u"00"_s << u"0"_s << 0;
    QTest::newRow("half an hour typed") << u"0.5"_s << u"00"_s << u"00"_s << u"0"_s << 21;
    QTest::newRow("negative hour typed") << u"-1"_s << u"00"_s << u"00"_s << u"60"_s << -83;
    // 86399 + 45745 * 60 is 2831099 seconds and gives 32767.35, which still rounds to the largest
    // 16-bit number. One more minute west gives 32768.04, and the table of failures expects no
    // count for it.
    QTest::newRow("largest offset west") << u"23"_s << u"59"_s << u"59"_s << u"-45745"_s << 32767;
    QTest::newRow("largest offset east") << u"00"_s << u"00"_s << u"00"_s << u"47186"_s << -32768;
}

void TestBeat::countsBeats()
{
    QFETCH(QString, hours);
    QFETCH(QString, minutes);
    QFETCH(QString, seconds);
    QFETCH(QString, zone);
    QFETCH(int, count);
    // Texts in the system locale: swap the point for its separator.
    const QString point = QLocale::system().decimalPoint();
    hours.replace(u'.', point);
    QCOMPARE(Beat::beatCount(hours, minutes, seconds, zone), std::int16_t(count));
}

void TestBeat::countFailsWithoutANumber_data()
{
    QTest::addColumn<QString>("hours");
    QTest::addColumn<QString>("minutes");
    QTest::addColumn<QString>("seconds");
    QTest::addColumn<QString>("zone");

    QTest::newRow("empty zone") << u"14"_s << u"00"_s << u"00"_s << QString();
    QTest::newRow("letters for zone") << u"14"_s << u"00"_s << u"00"_s << u"abc"_s;
    QTest::newRow("empty hours") << QString() << u"00"_s << u"00"_s << u"60"_s;
    QTest::newRow("letters for seconds") << u"14"_s << u"00"_s << u"x"_s << u"60"_s;
    QTest::newRow("too far west") << u"23"_s << u"59"_s << u"59"_s << u"-45746"_s;
    QTest::newRow("too far east") << u"00"_s << u"00"_s << u"00"_s << u"47187"_s;
}

void TestBeat::countFailsWithoutANumber()
{
    QFETCH(QString, hours);
    QFETCH(QString, minutes);
    QFETCH(QString, seconds);
    QFETCH(QString, zone);
    QVERIFY(!Beat::beatCount(hours, minutes, seconds, zone));
}

void TestBeat::countIsExactForEveryTableOffsetAndSecond()
{
    // The count must be the exact quotient seconds * 1000 / 86400 rounded
    // half to even, for every second of the day at every offset the table
    // holds: worked out here in whole numbers only.
    const int offsets[] = {-600, -540, -480, -420, -360, -300, -240, -210, -180, -120,
                           -60,  0,    60,   120,  180,  210,  240,  330,  345,  360,
                           390,  420,  480,  540,  570,  600,  660,  720,  765};
    for (const int zone : offsets) {
        for (int second = 0; second < 86400; ++second) {
            const std::int64_t t = second - std::int64_t(zone) * 60;
            const std::int64_t numerator = t * 1000;
            std::int64_t quotient = numerator / 86400;
            std::int64_t remainder = numerator % 86400;
            // Integer division truncates towards zero, so a time before zero leaves a negative
            // remainder. Moving it into 0 to 86399 turns the quotient into the floor: for t = -1
            // the pair 0 and -1000 becomes -1 and 85400, and the rounding below brings the
            // quotient back to 0.
            if (remainder < 0) {
                remainder += 86400;
                --quotient;
            }
            // Doubling the remainder compares it with one half without using fractions. An odd
            // negative quotient leaves -1 when divided by 2, hence the test against 0 and not
            // against 1.
            if (remainder * 2 > 86400 || (remainder * 2 == 86400 && quotient % 2 != 0))
                ++quotient;
            // The second of the day is split into hours, minutes and seconds again: 3816 becomes
            // 1, 3 and 36.
            const auto count =
                Beat::beatCount(second / 3600, second / 60 % 60, second % 60, double(zone));
            // About 2.5 million pairs pass here; the test macro is entered only on a mismatch, and
            // its message names the offset and second.
            if (count != std::int16_t(quotient))
                QFAIL(qPrintable(u"offset %1, second %2"_s.arg(zone).arg(second)));
        }
    }
}

void TestBeat::writesWholeNumbers_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("zero") << qint64(0) << u"0"_s;
    QTest::newRow("negative") << qint64(-42) << u"-42"_s;
    QTest::newRow("four digits") << qint64(1083) << u"1083"_s;
    QTest::newRow("no group separator") << qint64(2147483647) << u"2147483647"_s;
}

void TestBeat::writesWholeNumbers()
{
    QFETCH(qint64, value);
    QFETCH(QString, text);
    QCOMPARE(Beat::numberText(value), text);
}

// Qt Test runs this slot first, and when it fails no other test is run. Without the variable
// nothing is checked and the tests take the locale as it is.
void TestBeat::initTestCase()
{
    // The suite runs in a point and in a comma locale; make sure the
    // locale it was given is the one in use.
    if (qEnvironmentVariableIsSet("TEMPELO_TEST_DECIMAL_POINT"))
        QCOMPARE(QLocale::system().decimalPoint(),
                 qEnvironmentVariable("TEMPELO_TEST_DECIMAL_POINT"));
}

// No window is used, so a core application without a display is enough.
QTEST_GUILESS_MAIN(TestBeat)
#include "tst_beat.moc"

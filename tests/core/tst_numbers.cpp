/*
 * Checks the reading, rounding and writing of numbers, where a wrong digit or separator would show
 * up in the counts. Reading takes the decimal separator as an argument, or from the system's
 * locale when none is given, and yields nothing for a text that is not a plain decimal number.
 * Rounding goes to the nearest whole number, ties to even, and yields nothing where the result
 * does not fit the width. Writing takes whole numbers, or counts held as hundredths of a beat, and
 * uses no group separators. The tests share no state, and the tables name the separator themselves
 * so that their rows do not depend on the computer.
 */
#include "localecheck.h"
#include "numbers.h"

#include <QLocale>
#include <QTest>

#include <cmath>
#include <cstdint>
#include <limits>

using namespace Qt::StringLiterals;

class TestNumbers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this once before the other slots, and runs none of them if it fails.
    void initTestCase() { checkTheGivenLocale(); }
    void readsNumbers_data();
    void readsNumbers();
    void rejectsOtherTexts_data();
    void rejectsOtherTexts();
    void readsWithTheSystemLocale();

    void roundsHalvesToEven_data();
    void roundsHalvesToEven();
    void roundingFailsOutsideTheWidth_data();
    void roundingFailsOutsideTheWidth();

    void writesWholeNumbers_data();
    void writesWholeNumbers();
    void writesCountsInHundredths_data();
    void writesCountsInHundredths();
};

void TestNumbers::readsNumbers_data()
{
    // Each row holds the text, the separator it is written with, and the double expected from it.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("point");
    QTest::addColumn<double>("value");

    QTest::newRow("plain") << u"60"_s << u"."_s << 60.0;
    QTest::newRow("negative offset") << u"-360"_s << u"."_s << -360.0;
    QTest::newRow("plus sign") << u"+5"_s << u"."_s << 5.0;
    QTest::newRow("leading zero") << u"09"_s << u"."_s << 9.0;
    QTest::newRow("spaces around") << u" 12 "_s << u"."_s << 12.0;
    QTest::newRow("many spaces around") << u"   60    "_s << u"."_s << 60.0;
    QTest::newRow("digit and separator") << u"1."_s << u"."_s << 1.0;
    QTest::newRow("separator and digit") << u".5"_s << u"."_s << 0.5;
    QTest::newRow("negative half") << u"-.5"_s << u"."_s << -0.5;
    QTest::newRow("comma separator") << u"0,5"_s << u","_s << 0.5;
    QTest::newRow("nearest double") << u"0.1"_s << u"."_s << 0.1;
    // These are the leading digits of the double nearest 0.1, written out far past the 17 that
    // identify a double. Extra digits are accepted and lead back to the same value.
    QTest::newRow("long digits round correctly")
        << u"0.1000000000000000055511151231257827"_s << u"."_s << 0.1;
    // This is 2^53 + 1, halfway between the doubles ending in 992 and 994. The tie goes to the one
    // with the even last bit, 992.
    QTest::newRow("halfway rounds to even")
        << u"9007199254740993"_s << u"."_s << 9007199254740992.0;
    QTest::newRow("zero with sign") << u"-0"_s << u"."_s << 0.0;
    // Beyond the doubles' range the nearest double is infinity or zero; no
    // count or time can be made of them, but they are numbers.
    QTest::newRow("past the largest double")
        << (u"1"_s + QString(309, u'0')) << u"."_s << std::numeric_limits<double>::infinity();
    // The text stands for 1e-401, while the smallest double above zero is about 4.9e-324.
    QTest::newRow("below the smallest double")
        << (u"0."_s + QString(400, u'0') + u"1"_s) << u"."_s << 0.0;
}

void TestNumbers::readsNumbers()
{
    QFETCH(QString, text);
    QFETCH(QString, point);
    QFETCH(double, value);
    const auto read = Numbers::readNumber(text, point);
    // QVERIFY leaves the test when there is no number, so the dereference below is not reached
    // with an empty optional.
    QVERIFY(read);
    QCOMPARE(*read, value);
}

void TestNumbers::rejectsOtherTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("point");

    QTest::newRow("empty") << QString() << u"."_s;
    QTest::newRow("only spaces") << u"   "_s << u"."_s;
    QTest::newRow("only a sign") << u"-"_s << u"."_s;
    QTest::newRow("only the separator") << u"."_s << u"."_s;
    QTest::newRow("letters") << u"abc"_s << u"."_s;
    QTest::newRow("two separators") << u"1.2.3"_s << u"."_s;
    // The separator given is the one accepted: a point is refused here just as a comma is in the
    // next row.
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
    // Spaces around a number are skipped, but a tab is not counted as a space.
    QTest::newRow("tab") << u"\t60"_s << u"."_s;
    // These are the digits 6 and 0 in another script. Unicode calls them decimal digits, yet just
    // 0 to 9 are read.
    QTest::newRow("arabic-indic digits") << u"\u0666\u0660"_s << u"."_s;
}

void TestNumbers::rejectsOtherTexts()
{
    QFETCH(QString, text);
    QFETCH(QString, point);
    QVERIFY(!Numbers::readNumber(text, point));
}

void TestNumbers::readsWithTheSystemLocale()
{
    // Run once in a point locale and once in a comma locale.
    const QString point = QLocale::system().decimalPoint();
    // Built with the separator of the running system, so the same line must read as 0.5 in either
    // locale. The check after the next one writes the number with the other separator, which must
    // be refused.
    const QString half = u"0"_s + point + u"5"_s;
    QCOMPARE(Numbers::readNumber(half), 0.5);
    QVERIFY(!Numbers::readNumber(point == u"." ? u"0,5" : u"0.5"));
}

void TestNumbers::roundsHalvesToEven_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("rounded");

    // Ties show the rule: 2.5 goes to 2 and 7.5 to 8, where rounding halves away from zero would
    // give 3 and 8.
    QTest::newRow("2.5 down to even") << 2.5 << 2;
    QTest::newRow("7.5 up to even") << 7.5 << 8;
    QTest::newRow("-2.5 to even") << -2.5 << -2;
    QTest::newRow("below half") << 541.67 << 542;
    QTest::newRow("negative") << -41.67 << -42;
    // The nearest whole number is zero, and as an integer it carries no minus sign.
    QTest::newRow("small negative to zero") << -0.0116 << 0;
    QTest::newRow("largest") << 32767.4 << 32767;
    // Exactly halfway between -32769 and -32768. The even one is taken, and it is also the lowest
    // value 16 bits hold, so this still fits.
    QTest::newRow("smallest, half to even") << -32768.5 << -32768;
}

void TestNumbers::roundsHalvesToEven()
{
    QFETCH(double, value);
    QFETCH(int, rounded);
    // The rows stay within 16 bits, so both widths must give the same answer.
    QCOMPARE(Numbers::roundEven16(value), std::int16_t(rounded));
    QCOMPARE(Numbers::roundEven32(value), std::int32_t(rounded));
}

void TestNumbers::roundingFailsOutsideTheWidth_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("fits32");

    // The limit applies to the rounded value: 32767.5 ties to the even 32768, one too many for 16
    // bits, while 32767.4 in the table above still fits.
    QTest::newRow("just above 16 bits") << 32767.5 << true;
    QTest::newRow("just below 16 bits") << -32768.6 << true;
    QTest::newRow("just above 32 bits") << 2147483647.5 << false;
    // Rounds to -2147483649, one below the lowest 32-bit value.
    QTest::newRow("just below 32 bits") << -2147483648.6 << false;
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << false;
    // Infinity and NaN have no nearest integer, so they are refused at both widths.
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << false;
}

void TestNumbers::roundingFailsOutsideTheWidth()
{
    QFETCH(double, value);
    QFETCH(bool, fits32);
    QVERIFY(!Numbers::roundEven16(value));
    // The two rows just past 16 bits must still round in 32. This shows that the refusal comes
    // from the width and not from the value.
    QCOMPARE(Numbers::roundEven32(value).has_value(), fits32);
}

void TestNumbers::writesWholeNumbers_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("zero") << qint64(0) << u"0"_s;
    QTest::newRow("negative") << qint64(-42) << u"-42"_s;
    QTest::newRow("four digits") << qint64(1083) << u"1083"_s;
    // The largest 32-bit value, passed as 64 bits. Ten digits would show a group separator at
    // three places if the locale's grouping were used.
    QTest::newRow("no group separator") << qint64(2147483647) << u"2147483647"_s;
}

void TestNumbers::writesWholeNumbers()
{
    QFETCH(qint64, value);
    QFETCH(QString, text);
    QCOMPARE(Numbers::numberText(value), text);
}

void TestNumbers::writesCountsInHundredths_data()
{
    // A centibeat is a hundredth of a beat: 75050 is 750.50. Holding counts as integers keeps the
    // two decimals exact.
    QTest::addColumn<qint64>("centibeats");
    QTest::addColumn<int>("wholeDigits");
    QTest::addColumn<bool>("always");
    QTest::addColumn<QString>("text");

    QTest::newRow("whole count, padded") << qint64(75000) << 3 << false << u"750"_s;
    QTest::newRow("whole count, unpadded") << qint64(800) << 1 << false << u"8"_s;
    QTest::newRow("hundredths where it has any") << qint64(75050) << 3 << false << u"750.50"_s;
    // 805 is 8 beats and 5 hundredths. Both parts are padded, the whole part to three digits and
    // the rest to two, since "8.5" would read as 850.
    QTest::newRow("a hundredth keeps its zero") << qint64(805) << 3 << false << u"008.05"_s;
    // The width counts digits and not the sign: 25 becomes 025 and the minus goes in front.
    QTest::newRow("negative, sign before the zeros") << qint64(-2500) << 3 << false << u"-025"_s;
    QTest::newRow("negative with hundredths") << qint64(-2501) << 1 << false << u"-25.01"_s;
    QTest::newRow("hundredths always, whole") << qint64(54100) << 3 << true << u"541.00"_s;
    QTest::newRow("hundredths always, midnight") << qint64(0) << 3 << true << u"000.00"_s;
    // The width is a minimum, so a fourth digit is kept and not cut off.
    QTest::newRow("past a day, no group separator") << qint64(131900) << 3 << false << u"1319"_s;
}

void TestNumbers::writesCountsInHundredths()
{
    QFETCH(qint64, centibeats);
    QFETCH(int, wholeDigits);
    QFETCH(bool, always);
    QFETCH(QString, text);
    // The row's flag picks the choice: WhereAny leaves the decimals off when they are zero, as in
    // 750, and Always keeps them, as in 541.00.
    QCOMPARE(Numbers::centibeatText(centibeats, wholeDigits,
                                    always ? Numbers::Hundredths::Always
                                           : Numbers::Hundredths::WhereAny),
             text);
}

QTEST_GUILESS_MAIN(TestNumbers)
#include "tst_numbers.moc"

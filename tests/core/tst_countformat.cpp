/*
 * Checks the texts made from a CountFormat::Moment: the line filled from a user's format, the JSON
 * line for a status bar and the tray's tooltip. A moment is built by one helper with Berlin at
 * 14:00:00 as its default, and a row changes only what it is about. A format is filled by
 * formatted() before jsonLine() wraps the result, so the JSON tests cover both steps.
 * unknownSequence() is tested apart, as the check that names the first sequence a format may not
 * use.
 */
#include "countformat.h"
#include "localecheck.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <cstdint>
#include <optional>

using namespace Qt::StringLiterals;

class TestCountFormat : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the other tests; if the check fails here, Qt Test runs none of them.
    void initTestCase() { checkTheGivenLocale(); }
    void fillsTheFormat_data();
    void fillsTheFormat();
    void padsTheCount_data();
    void padsTheCount();
    void acceptsKnownSequences_data();
    void acceptsKnownSequences();
    void namesUnknownSequence_data();
    void namesUnknownSequence();
    void jsonTextReadsBackAsItWas_data();
    void jsonTextReadsBackAsItWas();
    void writesJsonLineAStatusBarReads_data();
    void writesJsonLineAStatusBarReads();
    void traysToolTipSaysTheMinutesOfTheCount_data();
    void traysToolTipSaysTheMinutesOfTheCount();
    void sharedCountIsOnTheMomentsBasis_data();
    void sharedCountIsOnTheMomentsBasis();
    void traysToolTipGivesTheCountOnTheOtherBasis_data();
    void traysToolTipGivesTheCountOnTheOtherBasis();
};

namespace {

// Sets only the count, the place and the time of day. The moment's at and basis keep their
// defaults, so a test of the shared count has to set them itself.
CountFormat::Moment moment(std::int16_t count, const QString &city = u"Berlin"_s,
                           const QString &continent = u"Europe"_s, QTime time = QTime(14, 0, 0))
{
    return {count, city, continent, time};
}

} // namespace

void TestCountFormat::fillsTheFormat_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<CountFormat::Moment>("moment");
    QTest::addColumn<QString>("line");

    QTest::newRow("count alone, the default") << u"%b"_s << moment(542) << u"542"_s;
    QTest::newRow("negative count keeps its sign") << u"%b"_s << moment(-42) << u"-42"_s;
    // Numbers in the line are meant for scripts too, so they must not follow the locale: 1319, not
    // 1,319.
    QTest::newRow("count past 999, no group separator") << u"%b"_s << moment(1319) << u"1319"_s;
    QTest::newRow("small count unpadded") << u"%b"_s << moment(8) << u"8"_s;
    QTest::newRow("padded count with a prefix") << u"@%B"_s << moment(80) << u"@080"_s;
    QTest::newRow("count with a suffix") << u"%B beats"_s << moment(80) << u"080 beats"_s;
    QTest::newRow("city and continent")
        << u"%c (%C)"_s << moment(172, u"Sydney"_s, u"Australia"_s) << u"Sydney (Australia)"_s;
    QTest::newRow("city with a slash") << u"%c"_s << moment(0, u"UTC/GMT"_s) << u"UTC/GMT"_s;
    QTest::newRow("time of day with leading zeros")
        << u"%t"_s << moment(0, u"Berlin"_s, u"Europe"_s, QTime(9, 5, 7)) << u"09:05:07"_s;
    QTest::newRow("just before midnight")
        << u"%t"_s << moment(0, u"Berlin"_s, u"Europe"_s, QTime(23, 59, 59)) << u"23:59:59"_s;
    QTest::newRow("percent sign") << u"%b%%"_s << moment(50) << u"50%"_s;
    // The format is read from left to right and "%%" is used up as a pair, so the b after it is
    // plain text. Replacing one sequence after another over the whole text would wrongly find a
    // "%b" here.
    QTest::newRow("escaped sequence stays text") << u"%%b"_s << moment(50) << u"%b"_s;
    QTest::newRow("plain text only") << u"beats"_s << moment(50) << u"beats"_s;
    QTest::newRow("empty format") << QString() << moment(50) << QString();
    // The same count stands in one line in both forms: -5 as it is for %b and -005 for %B, where
    // the zeros go between the sign and the digit.
    QTest::newRow("every sequence")
        << u"%b|%B|%c|%C|%t|%%"_s << moment(-5) << u"-5|-005|Berlin|Europe|14:00:00|%"_s;
    QTest::newRow("text beyond ASCII") << u"⌚ %b ·"_s << moment(542) << u"⌚ 542 ·"_s;
    QTest::newRow("same sequence twice") << u"%b/%b"_s << moment(7) << u"7/7"_s;
}

void TestCountFormat::fillsTheFormat()
{
    QFETCH(QString, format);
    QFETCH(CountFormat::Moment, moment);
    QFETCH(QString, line);
    QCOMPARE(CountFormat::formatted(format, moment), line);
}

void TestCountFormat::padsTheCount_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("padded");

    QTest::newRow("zero") << 0 << u"000"_s;
    QTest::newRow("one digit") << 8 << u"008"_s;
    QTest::newRow("two digits") << 80 << u"080"_s;
    QTest::newRow("three digits as they are") << 999 << u"999"_s;
    QTest::newRow("four digits as they are") << 1319 << u"1319"_s;
    // The width of three is for the digits alone and the sign comes on top, so -21 takes four
    // characters. Padding the finished text to three would leave "-21" as it is.
    QTest::newRow("negative, zeros after the sign") << -21 << u"-021"_s;
    QTest::newRow("negative one digit") << -5 << u"-005"_s;
    QTest::newRow("lowest count of the table") << -531 << u"-531"_s;
    QTest::newRow("highest count of the table") << 1417 << u"1417"_s;
    // The positive 32768 does not fit into 16 bits, so the sign can be split off only in a wider
    // type. This row would show a count that is negated too early.
    QTest::newRow("lowest 16-bit count") << -32768 << u"-32768"_s;
    QTest::newRow("highest 16-bit count") << 32767 << u"32767"_s;
}

void TestCountFormat::padsTheCount()
{
    QFETCH(int, count);
    QFETCH(QString, padded);
    QCOMPARE(CountFormat::paddedCount(std::int16_t(count)), padded);
    // The %B sequence must give the same text as paddedCount(), so the two cannot drift apart.
    QCOMPARE(CountFormat::formatted(u"%B", moment(std::int16_t(count))), padded);
}

void TestCountFormat::acceptsKnownSequences_data()
{
    QTest::addColumn<QString>("format");

    QTest::newRow("the default") << u"%b"_s;
    QTest::newRow("every sequence") << u"%b %B %c %C %t %%"_s;
    QTest::newRow("no sequence") << u"beats"_s;
    QTest::newRow("empty") << QString();
    // As in filling, the pair is used up first, so the x after it belongs to no sequence.
    QTest::newRow("escaped percent before a letter") << u"%%x"_s;
    QTest::newRow("two escaped percents") << u"%%%%"_s;
}

void TestCountFormat::acceptsKnownSequences()
{
    QFETCH(QString, format);
    // No value means that the format can be used, which holds for an empty format and for one
    // without a percent sign.
    QCOMPARE(CountFormat::unknownSequence(format), std::nullopt);
}

void TestCountFormat::namesUnknownSequence_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("named");

    QTest::newRow("unknown letter") << u"%x"_s << u"%x"_s;
    QTest::newRow("letters are case-sensitive") << u"%T"_s << u"%T"_s;
    QTest::newRow("after good ones") << u"%b %B %q"_s << u"%q"_s;
    QTest::newRow("the first of two") << u"%y%z"_s << u"%y"_s;
    // With nothing after it, the percent sign is named alone; the search must not read past the
    // end of the text.
    QTest::newRow("percent at the end") << u"beats %"_s << u"%"_s;
    QTest::newRow("percent alone") << u"%"_s << u"%"_s;
    // The first two signs form a pair and the third is left without a partner, so it is the one
    // named.
    QTest::newRow("odd percent after an escaped one") << u"%%%"_s << u"%"_s;
    QTest::newRow("percent before a space") << u"100% sure"_s << u"% "_s;
    // There are no widths as in printf: the character right after the percent sign decides, so the
    // 3 is named and the b is not reached.
    QTest::newRow("percent before a digit") << u"%3b"_s << u"%3"_s;
    QTest::newRow("percent before a letter beyond ASCII") << u"%é"_s << u"%é"_s;
    // This character takes two UTF-16 units in a QString. The name must hold both, or the message
    // would show half a character.
    QTest::newRow("percent before a character beyond the basic plane") << u"%😀 beats"_s << u"%😀"_s;
}

void TestCountFormat::namesUnknownSequence()
{
    QFETCH(QString, format);
    QFETCH(QString, named);
    QCOMPARE(CountFormat::unknownSequence(format), std::optional<QString>(named));
}

void TestCountFormat::jsonTextReadsBackAsItWas_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("plain") << u"542"_s;
    QTest::newRow("empty") << QString();
    QTest::newRow("quote") << u"say \"hi\""_s;
    QTest::newRow("backslash") << u"a\\b"_s;
    QTest::newRow("slash") << u"UTC/GMT"_s;
    QTest::newRow("newline") << u"a\nb"_s;
    QTest::newRow("carriage return and tab") << u"\r\t"_s;
    QTest::newRow("backspace and form feed") << u"\b\f"_s;
    QTest::newRow("other control characters") << u"\x01\x1f"_s;
    // JSON asks for no escape here: only the characters below 0x20 must not stand in a string as
    // they are.
    QTest::newRow("delete") << u"\x7f"_s;
    QTest::newRow("text beyond ASCII") << u"München ⌚"_s;
    QTest::newRow("line separators") << u"a\u2028b\u2029"_s;
}

void TestCountFormat::jsonTextReadsBackAsItWas()
{
    QFETCH(QString, text);
    // The text goes in twice, as the line's text and as the city. The city becomes part of the
    // tooltip, so the escaping of both values is tested at once.
    const QString line = CountFormat::jsonLine(text, moment(0, text));
    // A strict reader takes no control character inside a string as it is;
    // one line is one object.
    for (const QChar c : line)
        QVERIFY2(c.unicode() >= 0x20, line.toUtf8().toPercentEncoding().constData());
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line.toUtf8(), &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(document.object().value(u"text").toString(), text);
    QCOMPARE(document.object().value(u"tooltip").toString(), text + u", Europe: 14:00:00"_s);
}

void TestCountFormat::writesJsonLineAStatusBarReads_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<CountFormat::Moment>("moment");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("tooltip");

    QTest::newRow("the default format")
        << u"%b"_s << moment(542) << u"542"_s << u"Berlin, Europe: 14:00:00"_s;
    QTest::newRow("padded count and a prefix")
        << u"@%B"_s << moment(-21, u"Sydney"_s, u"Australia"_s, QTime(0, 30, 5)) << u"@-021"_s
        << u"Sydney, Australia: 00:30:05"_s;
    QTest::newRow("quotes, backslashes and a tab in the format")
        << u"\"%b\" \\ \t"_s << moment(7) << u"\"7\" \\ \t"_s << u"Berlin, Europe: 14:00:00"_s;
    // The line is escaped for JSON only. Angle brackets and the ampersand pass through, so a
    // format can hold markup for a bar that reads it.
    QTest::newRow("markup a bar would show as it is")
        << u"<b>%b</b> & more"_s << moment(7) << u"<b>7</b> & more"_s
        << u"Berlin, Europe: 14:00:00"_s;
    QTest::newRow("city with a slash")
        << u"%c"_s << moment(0, u"UTC/GMT"_s) << u"UTC/GMT"_s << u"UTC/GMT, Europe: 14:00:00"_s;
}

void TestCountFormat::writesJsonLineAStatusBarReads()
{
    QFETCH(QString, format);
    QFETCH(CountFormat::Moment, moment);
    QFETCH(QString, text);
    QFETCH(QString, tooltip);

    // Filling comes first and escaping second. Quotes and backslashes typed in the format are thus
    // escaped together with the city's name, and none of them can end the JSON string early.
    const QString line = CountFormat::jsonLine(CountFormat::formatted(format, moment), moment);
    QVERIFY2(!line.contains(u'\n'), qPrintable(line));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line.toUtf8(), &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    QVERIFY(document.isObject());
    const QJsonObject object = document.object();
    // QJsonObject returns its keys sorted, so this holds whatever the order in the line. It also
    // fails on a key too many, not just on a missing one.
    QCOMPARE(object.keys(), QStringList({u"class"_s, u"text"_s, u"tooltip"_s}));
    QCOMPARE(object.value(u"text").toString(), text);
    QCOMPARE(object.value(u"tooltip").toString(), tooltip);
    QCOMPARE(object.value(u"class").toString(), u"tempelo"_s);
    // The tooltip in the JSON line and the one tooltip() returns must be the same text.
    QCOMPARE(CountFormat::tooltip(moment), tooltip);
}

void TestCountFormat::traysToolTipSaysTheMinutesOfTheCount_data()
{
    QTest::addColumn<CountFormat::Moment>("from");
    QTest::addColumn<QTime>("until");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");

    // The seconds are cut off, not rounded: 13:00:44 shows as 13:00 and 13:02:09 as 13:02. A count
    // lasts about 86 seconds, so it mostly touches more than one minute.
    QTest::newRow("a count over two minutes")
        << moment(500, u"Berlin"_s, u"Europe"_s, QTime(13, 0, 44)) << QTime(13, 2, 9)
        << u"500 beats in Berlin, 13:00\u201313:02"_s << QString();
    QTest::newRow("a count within one minute shows it alone")
        << moment(500, u"Berlin"_s, u"Europe"_s, QTime(13, 0, 43)) << QTime(13, 0, 43)
        << u"500 beats in Berlin, 13:00"_s << QString();
    // The end lies before the start as a time of day, 00:00 after 23:59, so the two must be shown
    // in the order given and not sorted.
    QTest::newRow("a count across midnight, below 0")
        << moment(-21, u"Sydney"_s, u"Australia"_s, QTime(23, 59, 30)) << QTime(0, 0, 55)
        << u"-21 beats in Sydney, 23:59\u201300:00"_s << QString();
}

// No seconds: the panel shows the tooltip for as long as the count lasts.
// Beneath the title nothing of it again: the city and the minutes said
// twice read as two things.
void TestCountFormat::traysToolTipSaysTheMinutesOfTheCount()
{
    QFETCH(CountFormat::Moment, from);
    QFETCH(QTime, until);
    QFETCH(QString, title);
    QFETCH(QString, text);

    // Without a third argument there is no other count to tell, and the text beneath the title
    // stays empty.
    const CountFormat::TrayToolTip toolTip = CountFormat::trayToolTip(from, until);
    QCOMPARE(toolTip.title, title);
    QCOMPARE(toolTip.text, text);
}

void TestCountFormat::sharedCountIsOnTheMomentsBasis_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("basis");
    QTest::addColumn<QString>("line");

    // 13:00 UTC on 15 January 2026.
    using CountBasis::Basis;
    // 13:00 UTC is 780 minutes into the day, 780 * 1000 / 1440 = 541.67, which rounds to 542 on
    // UTC. Biel Mean Time is an hour on: 840 minutes give 583.33, cut to 583.
    QTest::newRow("%w on UTC") << u"%w"_s << int(Basis::Utc) << u"542"_s;
    QTest::newRow("%w on Biel Mean Time") << u"%w"_s << int(Basis::BielMeanTime) << u"583"_s;
    QTest::newRow("%W on UTC") << u"%W"_s << int(Basis::Utc) << u"541.67"_s;
    QTest::newRow("%W on Biel Mean Time") << u"%W"_s << int(Basis::BielMeanTime) << u"583.33"_s;
}

void TestCountFormat::sharedCountIsOnTheMomentsBasis()
{
    QFETCH(QString, format);
    QFETCH(int, basis);
    QFETCH(QString, line);

    // The count of 542 given here is the city's own. The rows that expect 583 show that %w and %W
    // are worked out from at and basis and leave that count alone.
    CountFormat::Moment shown = moment(542);
    shown.at = 1768482000000; // 2026-01-15T13:00:00Z
    shown.basis = CountBasis::Basis(basis);
    QCOMPARE(CountFormat::formatted(format, shown), line);
}

void TestCountFormat::traysToolTipGivesTheCountOnTheOtherBasis_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("otherBasis");
    QTest::addColumn<int>("otherCount");
    QTest::addColumn<QString>("text");

    using CountBasis::Basis;
    QTest::newRow("counting on UTC, Biel Mean Time beside")
        << 750 << int(Basis::BielMeanTime) << 792 << u"Biel Mean Time @792"_s;
    QTest::newRow("counting on Biel Mean Time, UTC beside")
        << 792 << int(Basis::Utc) << 750 << u"UTC @750"_s;
    // The other count is written after the @ as a plain number, without the zeros of %B: 21 and
    // not 021.
    QTest::newRow("a count below 0 beside one above")
        << -21 << int(Basis::BielMeanTime) << 21 << u"Biel Mean Time @21"_s;
}

void TestCountFormat::traysToolTipGivesTheCountOnTheOtherBasis()
{
    QFETCH(int, count);
    QFETCH(int, otherBasis);
    QFETCH(int, otherCount);
    QFETCH(QString, text);

    // Both counts are handed in, so the tooltip is tested for its wording and not for the
    // arithmetic. 19:00:10 and 19:00:50 fall in the same minute, which keeps the title to a single
    // time.
    const CountFormat::TrayToolTip toolTip = CountFormat::trayToolTip(
        moment(std::int16_t(count), u"Berlin"_s, u"Europe"_s, QTime(19, 0, 10)), QTime(19, 0, 50),
        CountFormat::OtherCount{CountBasis::Basis(otherBasis), std::int16_t(otherCount)});
    // The title, all a panel that shows nothing else tells, stays short.
    QCOMPARE(toolTip.title, QString::number(count) + u" beats in Berlin, 19:00"_s);
    QCOMPARE(toolTip.text, text);
}

QTEST_GUILESS_MAIN(TestCountFormat)
#include "tst_countformat.moc"

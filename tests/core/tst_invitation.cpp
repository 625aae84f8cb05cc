/*
 * Checks the calendar file written for a meeting, from the escaping of one text and the folding of
 * one line up to a whole event. The whole-event test goes from a moment and cities through
 * planOf() to a plan, then to an event and to the file's octets, whose line lengths are checked
 * before unfolded() joins them for comparison. The current time and the event's UID are fixed
 * there, so neither the clock nor chance changes the result.
 */
#include "invitation.h"
#include "utcmoment.h"

#include <QLocale>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

qint64 utc(const QString &isoUtc)
{
    return qint64(utcMoment(isoUtc)) * 1000;
}

// Both results are dereferenced unchecked, so a row must give a moment that can be read and cities
// that Places knows.
MeetPlan::Plan planOf(const QString &when, const QStringList &cities)
{
    QList<Places::Place> places;
    for (const QString &city : cities)
        places.append(*Places::named(city));
    return MeetPlan::planFor(*Meeting::readWhen(when), places, utc(u"2027-01-01T00:00:00Z"_s));
}

// The file's lines unfolded, as a reader joins them: a CR LF and a space
// are nothing.
QStringList unfolded(const QByteArray &text)
{
    QByteArray joined = text;
    joined.replace("\r\n ", "");
    QStringList lines = QString::fromUtf8(joined).split(u"\r\n"_s);
    if (lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

class TestInvitation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void escapesTexts_data();
    void escapesTexts();
    void foldsLongLines_data();
    void foldsLongLines();
    void writesOneEventInUtc_data();
    void writesOneEventInUtc();
    void saysTheLengthInBeats();
};

void TestInvitation::escapesTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("escaped");

    QTest::newRow("plain") << u"Design team"_s << u"Design team"_s;
    QTest::newRow("separators") << u"a, b; c\\d"_s << u"a\\, b\\; c\\\\d"_s;
    QTest::newRow("a line break") << u"one\ntwo"_s << u"one\\ntwo"_s;
    QTest::newRow("CR LF as one break") << u"one\r\ntwo\rthree"_s << u"one\\ntwo\\nthree"_s;
    QTest::newRow("quotes, colons and markup as they are")
        << u"\"<b>x</b>\": 'y'"_s << u"\"<b>x</b>\": 'y'"_s;
    QTest::newRow("control characters left out")
        << u"a\u0007b\u001bc\u0000d\u2028e\u200ef"_s << u"abcdef"_s;
    QTest::newRow("a tab kept") << u"a\tb"_s << u"a\tb"_s;
}

void TestInvitation::escapesTexts()
{
    QFETCH(QString, text);
    QFETCH(QString, escaped);
    QCOMPARE(Invitation::escapedText(text), escaped);
}

// The bound is 75 octets without the CR LF, and a further line's leading space counts towards it.
// In the last row a character of two octets follows 74 others; it would end at 76, so the break
// comes before it.
void TestInvitation::foldsLongLines_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("folded");

    const QByteArray full(75, 'a');
    QTest::newRow("75 octets stay") << full << full + "\r\n";
    QTest::newRow("76 fold once") << full + 'b' << full + "\r\n b\r\n";
    QTest::newRow("a further line holds 74 after its space")
        << full + QByteArray(75, 'b') << full + "\r\n " + QByteArray(74, 'b') + "\r\n b\r\n";
    // "·" is two octets: it goes to the next line whole.
    QTest::newRow("never within a character") << QByteArray(74, 'a') + "\xc2\xb7" + "b"
                                              << QByteArray(74, 'a') + "\r\n \xc2\xb7" + "b\r\n";
}

void TestInvitation::foldsLongLines()
{
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, folded);
    QCOMPARE(Invitation::foldedLine(line), folded);
}

void TestInvitation::writesOneEventInUtc_data()
{
    QTest::addColumn<QString>("when");
    QTest::addColumn<QStringList>("cities");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");

    // 28 March 2027 is a Sunday, and the description names the day in the default locale's short
    // form.
    const QString sunday = QLocale().dayName(7, QLocale::ShortFormat);
    QTest::newRow("a standup")
        << u"2027-03-28@750"_s << QStringList{u"Berlin"_s, u"New York"_s} << 60 << u"Standup"_s
        << QStringList{u"DTSTART:20270328T180000Z"_s, u"DTEND:20270328T190000Z"_s,
                       u"SUMMARY:@750 Standup"_s,
                       u"DESCRIPTION:2027-03-28@750 (18:00 UTC): Berlin %1 20:00 · New York %1 "
                       "14:00"_s.arg(sunday)};
    // Berlin's clock has no 02:30 that day. Read at the winter offset of one hour it is 01:30 UTC,
    // 90 minutes or 62.5 beats into the day, and the clock then shows 03:30.
    QTest::newRow("a skipped hour, read on the shift before")
        << u"2027-03-28 02:30"_s << QStringList{u"Berlin"_s} << 30 << QString()
        << QStringList{u"DTSTART:20270328T013000Z"_s, u"DTEND:20270328T020000Z"_s,
                       u"SUMMARY:@062.50"_s,
                       u"DESCRIPTION:2027-03-28@062.50 (01:30 UTC): Berlin %1 03:30"_s.arg(sunday)};
    // 750.5 beats are 64843.2 seconds, 18:00:43.2 UTC: DTSTART drops the fraction, the description
    // the seconds too.
    QTest::newRow("a text with separators")
        << u"2027-03-28@750.5"_s << QStringList{u"Berlin"_s} << 15 << u"Plan; review, ship"_s
        << QStringList{u"DTSTART:20270328T180043Z"_s, u"DTEND:20270328T181543Z"_s,
                       u"SUMMARY:@750.50 Plan\\; review\\, ship"_s,
                       u"DESCRIPTION:2027-03-28@750.50 (18:00 UTC): Berlin %1 20:00"_s.arg(sunday)};
}

void TestInvitation::writesOneEventInUtc()
{
    QFETCH(QString, when);
    QFETCH(QStringList, cities);
    QFETCH(int, minutes);
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    const Invitation::Event event = Invitation::eventOf(
        planOf(when, cities), minutes, text, u"one@tempelo"_s, utc(u"2027-01-02T03:04:05Z"_s));
    const QByteArray file = Invitation::calendarText(event);
    // split() leaves the CR on each piece, so 75 octets and a CR make 76. The piece after the last
    // LF is empty.
    for (const QByteArray &line : file.split('\n')) {
        QVERIFY2(line.size() <= 76, line.constData());
        QVERIFY(line.isEmpty() || line.endsWith('\r'));
    }
    const QStringList expected = QStringList{u"BEGIN:VCALENDAR"_s,
                                             u"VERSION:2.0"_s,
                                             u"PRODID:-//Tempelo//Meet//EN"_s,
                                             u"CALSCALE:GREGORIAN"_s,
                                             u"METHOD:PUBLISH"_s,
                                             u"BEGIN:VEVENT"_s,
                                             u"UID:one@tempelo"_s,
                                             u"DTSTAMP:20270102T030405Z"_s} +
                                 lines + QStringList{u"END:VEVENT"_s, u"END:VCALENDAR"_s};
    QCOMPARE(unfolded(file), expected);
}

void TestInvitation::saysTheLengthInBeats()
{
    // A beat is 1.44 minutes: 60 / 1.44 is 41.67 to two decimals, while 36 / 1.44 is exactly 25
    // and is written without any.
    QCOMPARE(Invitation::lengthText(60), u"60 min (41.67 beats)"_s);
    QCOMPARE(Invitation::lengthText(36), u"36 min (25 beats)"_s);
    QVERIFY(Invitation::newUid() != Invitation::newUid());
    QVERIFY(Invitation::newUid().endsWith(u"@tempelo"_s));
}

QTEST_GUILESS_MAIN(TestInvitation)
#include "tst_invitation.moc"

/*
 * Makes an event from a plan and writes it out as iCalendar text. eventOf stores the summary and
 * description unescaped; calendarText escapes them once and then folds each line, in that order,
 * because the escapes count towards a line's length. The caller supplies the UID and the stamp,
 * and newUid gives a fresh random UID at each call.
 */
#include "invitation.h"

#include "daylengths.h"
#include "numbers.h"

#include <QDateTime>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace Invitation {

namespace {

constexpr qsizetype longestLine = 75;

// Floored to the second: 1,999 ms is written as 19700101T000001Z.
QByteArray utcText(std::int64_t moment)
{
    return QDateTime::fromSecsSinceEpoch(Numbers::floorDivide(moment, 1000), Qt::UTC)
        .toString(u"yyyyMMdd'T'HHmmss'Z'")
        .toLatin1();
}

// In UTF-8, each octet after a character's first has 10 as its top bits: of C3 A9, only A9
// continues.
bool continuesCharacter(char octet)
{
    return (static_cast<unsigned char>(octet) & 0xC0) == 0x80;
}

} // namespace

Event eventOf(const MeetPlan::Plan &plan, int lengthMinutes, const QString &text,
              const QString &uid, std::int64_t stamp)
{
    Event event;
    event.start = plan.moment;
    event.end = plan.moment + std::int64_t(lengthMinutes) * 60'000;
    event.stamp = stamp;
    // "@750", or "@750 BMT" on Biel Mean Time: the count without its date.
    const QString shared = MeetPlan::sharedText(plan).section(u" · "_s, 0, 0);
    // The shared text must hold an @ before its first dot, as sliced takes no negative start.
    const QString count = shared.sliced(shared.indexOf(u'@'));
    event.summary = text.trimmed().isEmpty() ? count : count + u' ' + text.trimmed();
    event.description = MeetPlan::copyLine(plan);
    event.uid = uid;
    return event;
}

QString newUid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces) + u"@tempelo"_s;
}

QString escapedText(QStringView text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\\' || c == u';' || c == u',') {
            escaped += u'\\';
            escaped += c;
        } else if (c == u'\r' || c == u'\n') {
            // CR LF is one break.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            escaped += u"\\n"_s;
        } else if (c == u'\t' ||
                   (c.category() != QChar::Other_Control && c.category() != QChar::Other_Format &&
                    c.category() != QChar::Separator_Line &&
                    c.category() != QChar::Separator_Paragraph)) {
            // The halves of a surrogate pair come here too, their category being neither control
            // nor format, so an emoji stays whole.
            escaped += c;
        }
    }
    return escaped;
}

QByteArray foldedLine(const QByteArray &line)
{
    QByteArray folded;
    qsizetype from = 0;
    qsizetype room = longestLine;
    while (line.size() - from > room) {
        qsizetype cut = from + room;
        // The octet at the cut would begin the next piece, so it must begin a character. If a
        // two-octet character sits at 74 and 75, the cut moves from 75 to 74. Valid UTF-8 needs
        // three steps back at most, so each piece takes something and the loop ends.
        while (cut > from && continuesCharacter(line[cut]))
            --cut;
        folded += line.sliced(from, cut - from) + "\r\n ";
        from = cut;
        // The space that begins a further line is one of its octets.
        room = longestLine - 1;
    }
    return folded + line.sliced(from) + "\r\n";
}

QByteArray calendarText(const Event &event)
{
    const QList<QByteArray> lines = {
        "BEGIN:VCALENDAR",
        "VERSION:2.0",
        "PRODID:-//Tempelo//Meet//EN",
        "CALSCALE:GREGORIAN",
        "METHOD:PUBLISH",
        "BEGIN:VEVENT",
        "UID:" + escapedText(event.uid).toUtf8(),
        "DTSTAMP:" + utcText(event.stamp),
        "DTSTART:" + utcText(event.start),
        "DTEND:" + utcText(event.end),
        "SUMMARY:" + escapedText(event.summary).toUtf8(),
        "DESCRIPTION:" + escapedText(event.description).toUtf8(),
        "END:VEVENT",
        "END:VCALENDAR",
    };
    // foldedLine has already ended each line, so they are joined as they are.
    QByteArray text;
    for (const QByteArray &line : lines)
        text += foldedLine(line);
    return text;
}

QString lengthText(int minutes)
{
    // 60 minutes are 3,600,000 ms; divided by 864 and rounded that is 4167 hundredths, shown as
    // 41.67 beats.
    const std::int64_t centibeats = Numbers::roundedQuotient(std::int64_t(minutes) * 60'000,
                                                             DayLengths::millisecondsPerCentibeat);
    return u"%1 min (%2 beats)"_s.arg(QString::number(minutes),
                                      Numbers::centibeatText(centibeats, 1));
}

} // namespace Invitation

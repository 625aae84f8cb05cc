/*
 * Writes a moment as text for status bars, prompts and the tray. The functions that read a format
 * walk it alike, taking a percent sign and the character after it as one step, so that "%%b" is a
 * percent sign and a plain b. They share no table of sequences: a new letter has to be added both
 * to the check for unknown ones and to the switch that fills them in.
 */
#include "countformat.h"

#include "numbers.h"
#include "timetext.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstdlib>

using namespace Qt::StringLiterals;

namespace CountFormat {

std::optional<QString> unknownSequence(QStringView format)
{
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format[i] != u'%')
            continue;
        if (i + 1 == format.size())
            return u"%"_s;
        const QChar next = format[i + 1];
        if (!QStringView(u"bBcCtdawW%").contains(next)) {
            // A character beyond the basic plane is named whole.
            const bool pair = next.isHighSurrogate() && i + 2 < format.size();
            // The pair takes two UTF-16 units after the percent sign, hence three in all; cutting
            // at two would leave half a character in the text.
            return format.mid(i, pair ? 3 : 2).toString();
        }
        // Steps over the sequence's letter, so that the second sign of "%%x" does not start a
        // "%x".
        ++i;
    }
    return std::nullopt;
}

QString formatted(QStringView format, const Moment &moment)
{
    QString line;
    line.reserve(format.size() + 16);
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        // A percent sign at the very end has no letter to read and is copied as it is.
        if (c != u'%' || i + 1 == format.size()) {
            line += c;
            continue;
        }
        // The index moves on to the letter here, so the default case below has to write the
        // percent sign back from c before the letter.
        switch (format[++i].unicode()) {
        case u'b':
            line += Numbers::numberText(moment.count);
            break;
        case u'B':
            line += paddedCount(moment.count);
            break;
        case u'c':
            line += moment.city;
            break;
        case u'C':
            line += moment.continent;
            break;
        case u't':
            line += TimeText::seconds(moment.timeOfDay);
            break;
        case u'd':
            line += TimeText::date(moment.date);
            break;
        case u'a':
            line += TimeText::weekday(moment.date);
            break;
        case u'w':
            // Reckoned from the moment itself, not from moment.count, which may leave the day: at
            // 23:00 UTC Berlin's count on UTC is -42 while this gives 958.
            line += Numbers::numberText(CountBasis::sharedCount(moment.at, moment.basis))
                        .rightJustified(3, u'0');
            break;
        case u'W': {
            // The same in every locale, as the count's other texts are.
            line += Numbers::centibeatText(CountBasis::sharedCentibeats(moment.at, moment.basis), 3,
                                           Numbers::Hundredths::Always);
            break;
        }
        case u'%':
            line += u'%';
            break;
        default:
            line += c;
            line += format[i];
        }
    }
    return line;
}

bool shows(QStringView format, char16_t sequence)
{
    // Stopping one short of the end keeps the look at the next character within the format.
    for (qsizetype i = 0; i + 1 < format.size(); ++i) {
        if (format[i] != u'%')
            continue;
        if (format[i + 1] == sequence)
            return true;
        ++i;
    }
    return false;
}

QString paddedCount(std::int16_t count)
{
    // The digits are padded before the sign goes on: -21 becomes "021", then "-021". Padding "-21"
    // itself would add nothing, as it is three characters long already.
    const QString digits = Numbers::numberText(std::abs(int(count))).rightJustified(3, u'0');
    return count < 0 ? u'-' + digits : digits;
}

QString tooltip(const Moment &moment)
{
    return moment.city + u", "_s + moment.continent + u": "_s + TimeText::seconds(moment.timeOfDay);
}

// The span is judged by the minutes as written, not by the times: 13:00:05 to 13:00:58 gives
// "13:00" alone, while 13:00:05 to 13:01:31 gives both.
TrayToolTip trayToolTip(const Moment &from, QTime until, std::optional<OtherCount> other)
{
    using TimeText::minutes;
    // One minute alone where the count begins and ends in it.
    const QString span = minutes(from.timeOfDay) == minutes(until)
                             ? minutes(until)
                             : minutes(from.timeOfDay) + u'\u2013' + minutes(until);
    // Beneath the title only what it does not say: the city and the minutes
    // said twice read as two things.
    const QString text =
        other ? CountBasis::name(other->basis) + u" @"_s + Numbers::numberText(other->count)
              : QString();
    return {Numbers::numberText(from.count) + u" beats in "_s + from.city + u", "_s + span, text};
}

QString jsonLine(QStringView text, const Moment &moment)
{
    const QJsonObject line{
        {u"text"_s, text.toString()}, {u"tooltip"_s, tooltip(moment)}, {u"class"_s, u"tempelo"_s}};
    // Compact output and JSON's escaping keep the object on one line even where the user's text
    // holds quotes or a line break.
    return QString::fromUtf8(QJsonDocument(line).toJson(QJsonDocument::Compact));
}

} // namespace CountFormat

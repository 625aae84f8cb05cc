#include "countformat.h"

#include "numbers.h"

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
        if (!QStringView(u"bBcCt%").contains(next)) {
            // A character beyond the basic plane is named whole.
            const bool pair = next.isHighSurrogate() && i + 2 < format.size();
            return format.mid(i, pair ? 3 : 2).toString();
        }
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
        if (c != u'%' || i + 1 == format.size()) {
            line += c;
            continue;
        }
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
            line += timeText(moment.timeOfDay);
            break;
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

QString paddedCount(std::int16_t count)
{
    const QString digits = Numbers::numberText(std::abs(int(count))).rightJustified(3, u'0');
    return count < 0 ? u'-' + digits : digits;
}

QString timeText(QTime timeOfDay)
{
    return QString::asprintf("%02d:%02d:%02d", timeOfDay.hour(), timeOfDay.minute(),
                             timeOfDay.second());
}

QString tooltip(const Moment &moment)
{
    return moment.city + u", "_s + moment.continent + u": "_s + timeText(moment.timeOfDay);
}

QString jsonLine(QStringView text, const Moment &moment)
{
    return u"{\"text\": "_s + jsonString(text) + u", \"tooltip\": "_s +
           jsonString(tooltip(moment)) + u", \"class\": \"tempelo\"}"_s;
}

QString jsonString(QStringView text)
{
    QString quoted;
    quoted.reserve(text.size() + 2);
    quoted += u'"';
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'"':
            quoted += u"\\\"";
            break;
        case u'\\':
            quoted += u"\\\\";
            break;
        case u'\n':
            quoted += u"\\n";
            break;
        case u'\r':
            quoted += u"\\r";
            break;
        case u'\t':
            quoted += u"\\t";
            break;
        case u'\b':
            quoted += u"\\b";
            break;
        case u'\f':
            quoted += u"\\f";
            break;
        default:
            // The other control characters, and the two line separators
            // that a JavaScript reader of the line would take for its end.
            if (c.unicode() < 0x20 || c.unicode() == 0x2028 || c.unicode() == 0x2029)
                quoted += QString::asprintf("\\u%04x", unsigned(c.unicode()));
            else
                quoted += c;
        }
    }
    quoted += u'"';
    return quoted;
}

} // namespace CountFormat

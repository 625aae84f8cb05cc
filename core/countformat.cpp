#include "countformat.h"

#include "numbers.h"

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
    return timeOfDay.toString(u"HH:mm:ss");
}

QString tooltip(const Moment &moment)
{
    return moment.city + u", "_s + moment.continent + u": "_s + timeText(moment.timeOfDay);
}

QString jsonLine(QStringView text, const Moment &moment)
{
    const QJsonObject line{
        {u"text"_s, text.toString()}, {u"tooltip"_s, tooltip(moment)}, {u"class"_s, u"tempelo"_s}};
    return QString::fromUtf8(QJsonDocument(line).toJson(QJsonDocument::Compact));
}

} // namespace CountFormat

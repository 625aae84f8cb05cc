/*
 * Turns a map of settings into INI text held in memory. iniText sorts the flat keys into groups,
 * then writes each group's heading and its key=value lines, with appendKey escaping the names. A
 * value passes two stages: valueText gives it a text form, tagged with @ where its type needs one,
 * and appendText escapes and quotes that form. appendValue runs both stages on a single value or
 * on each item of a list.
 */
#include "settingstext.h"

#include <QDataStream>
#include <QIODevice>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringEncoder>
#include <QStringList>

namespace SettingsText {

namespace {

using namespace Qt::StringLiterals;

constexpr char hexDigits[] = "0123456789ABCDEF";

// Escapes have a fixed width, so a digit after one is not read as part of it: a space becomes %20,
// U+20AC becomes %U20AC.
void appendKey(QByteArray &out, QStringView name)
{
    for (const QChar character : name) {
        const char16_t code = character.unicode();
        if (code == u'/') {
            out += '\\';
        } else if ((code >= u'a' && code <= u'z') || (code >= u'A' && code <= u'Z') ||
                   (code >= u'0' && code <= u'9') || code == u'_' || code == u'-' || code == u'.') {
            out += char(code);
        } else if (code <= 0xff) {
            out += '%';
            out += hexDigits[code >> 4];
            out += hexDigits[code & 0xf];
        } else {
            out += "%U";
            for (int shift = 12; shift >= 0; shift -= 4)
                out += hexDigits[(code >> shift) & 0xf];
        }
    }
}

void appendText(QByteArray &out, const QString &text)
{
    // Encoded values keep their bytes as escapes, not as UTF-8.
    const bool encoded = text.startsWith("@ByteArray("_L1) || text.startsWith("@Variant("_L1) ||
                         text.startsWith("@DateTime("_L1);
    // The encoder outlives each step because it keeps state: the halves of a surrogate pair arrive
    // as separate one-character views, and only together do they make UTF-8.
    QStringEncoder utf8(QStringEncoder::Utf8);
    const qsizetype start = out.size();
    bool quoted = false;
    // After a numeric escape a hex digit would be read as part of it.
    bool hexDigitEscaped = false;
    for (const QChar character : text) {
        const char16_t code = character.unicode();
        if (code == u';' || code == u',' || code == u'=')
            quoted = true;
        const bool hexDigit = (code >= u'0' && code <= u'9') || (code >= u'a' && code <= u'f') ||
                              (code >= u'A' && code <= u'F');
        // U+0001 followed by b gives \x1\x62, as \x1b would read as one character. The flag stays
        // set here, so a whole run of hex digits is escaped.
        if (hexDigitEscaped && hexDigit) {
            out += "\\x" + QByteArray::number(code, 16);
            continue;
        }
        hexDigitEscaped = false;
        switch (code) {
        case u'\0':
            out += "\\0";
            hexDigitEscaped = true;
            break;
        case u'\a':
            out += "\\a";
            break;
        case u'\b':
            out += "\\b";
            break;
        case u'\f':
            out += "\\f";
            break;
        case u'\n':
            out += "\\n";
            break;
        case u'\r':
            out += "\\r";
            break;
        case u'\t':
            out += "\\t";
            break;
        case u'\v':
            out += "\\v";
            break;
        case u'"':
        case u'\\':
            out += '\\';
            out += char(code);
            break;
        default:
            if (code <= 0x1f || (code >= 0x7f && encoded)) {
                out += "\\x" + QByteArray::number(code, 16);
                hexDigitEscaped = true;
            } else if (!encoded) {
                out += utf8(QStringView(&character, 1));
            } else {
                out += char(code);
            }
        }
    }
    // The opening quote goes in at start, not at the front of out, which may already hold the key
    // or earlier list items. An empty text gets no quotes, and the size check keeps at() within
    // bounds.
    if (quoted || (start < out.size() && (out.at(start) == ' ' || out.at(out.size() - 1) == ' '))) {
        out.insert(start, '"');
        out += '"';
    }
}

QString valueText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return u"@Invalid()"_s;
    case QMetaType::QByteArray:
        return "@ByteArray("_L1 + QString::fromLatin1(value.toByteArray()) + u')';
    case QMetaType::QKeySequence:
    case QMetaType::QString:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Bool:
    case QMetaType::Float:
    case QMetaType::Double: {
        QString text = value.toString();
        // Tested before the @ is doubled, so a text with a NUL is wrapped as it stands. Otherwise
        // @ByteArray(x) becomes @@ByteArray(x), which appendText does not treat as encoded.
        if (text.contains(QChar::Null))
            return "@String("_L1 + text + u')';
        if (text.startsWith(u'@'))
            text.prepend(u'@');
        return text;
    }
    case QMetaType::QRect: {
        const QRect rect = value.toRect();
        return QString::asprintf("@Rect(%d %d %d %d)", rect.x(), rect.y(), rect.width(),
                                 rect.height());
    }
    case QMetaType::QSize: {
        const QSize size = value.toSize();
        return QString::asprintf("@Size(%d %d)", size.width(), size.height());
    }
    case QMetaType::QPoint: {
        const QPoint point = value.toPoint();
        return QString::asprintf("@Point(%d %d)", point.x(), point.y());
    }
    default: {
        const bool dateTime = value.typeId() == QMetaType::QDateTime;
        QByteArray bytes;
        {
            QDataStream stream(&bytes, QIODevice::WriteOnly);
            // The version fixes the byte layout, so another one could change the text saved for
            // the same value.
            stream.setVersion(dateTime ? QDataStream::Qt_5_6 : QDataStream::Qt_4_0);
            stream << value;
        }
        return (dateTime ? "@DateTime("_L1 : "@Variant("_L1) + QString::fromLatin1(bytes) + u')';
    }
    }
}

void appendValue(QByteArray &out, const QVariant &value)
{
    // A list of one is written as that one value.
    const bool list = value.typeId() == QMetaType::QStringList ||
                      (value.typeId() == QMetaType::QVariantList && value.toList().size() != 1);
    // A string list of one takes the path below and leaves just its item; a variant list of one
    // goes whole to valueText, whose default case streams it as @Variant(.
    if (!list) {
        appendText(out, valueText(value));
        return;
    }
    const QVariantList items = value.toList();
    // Without this mark an empty list would leave nothing after the =, just as an empty string
    // does.
    if (items.isEmpty())
        out += "@Invalid()";
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i != 0)
            out += ", ";
        appendText(out, valueText(items.at(i)));
    }
}

} // namespace

// Groups in order of their names, the keys without a group first as
// [General], and in each group the keys in order of their names.
QByteArray iniText(const QMap<QString, QVariant> &values)
{
    // The flat order would not do: a key b sorts between a/x and c/y, yet belongs to the first
    // group. Only the first slash divides, so a/b/c is b/c in group a, written b\c.
    QMap<QString, QMap<QString, QVariant>> groups;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const qsizetype slash = it.key().indexOf(u'/');
        if (slash < 0)
            groups[QString()][it.key()] = it.value();
        else
            groups[it.key().left(slash)][it.key().mid(slash + 1)] = it.value();
    }
    QByteArray out;
    for (auto group = groups.cbegin(); group != groups.cend(); ++group) {
        // A group really named general, in any case, becomes %General, so it stays apart from the
        // keys without a group.
        QByteArray heading;
        appendKey(heading, group.key());
        if (heading.isEmpty())
            heading = "General";
        else if (heading.compare("general", Qt::CaseInsensitive) == 0)
            heading = "%General";
        if (group != groups.cbegin())
            out += '\n';
        out += '[' + heading + "]\n";
        for (auto entry = group->cbegin(); entry != group->cend(); ++entry) {
            appendKey(out, entry.key());
            out += '=';
            appendValue(out, entry.value());
            out += '\n';
        }
    }
    return out;
}

} // namespace SettingsText

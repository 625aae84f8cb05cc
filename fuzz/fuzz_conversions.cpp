// The calculator's two conversions on any field texts and zone offset.
//
// Time to beats: fails only where a text that a step reads is not a number
// or the count leaves the 16-bit range; otherwise it either resets the time
// fields to "00" as the hours, minutes and seconds checks say, or writes the
// count as the main window shows it, and changes no other field.
//
// Beats to time: fails only where the beats or the zone text is not a
// number, or the seconds leave what the conversion can count exactly;
// otherwise it writes the time of day of those seconds at the location,
// minutes and seconds of two digits and the hours of two digits, or past
// the location's midnight without a leading zero, and leaves the beats
// field as it was.
//
// Input: hours, minutes, seconds, beats and zone texts in UTF-8, one to a
// line; missing lines are empty.
#include "calculation.h"
#include "numbergrammar.h"
#include "numbers.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

using Calculation::Fields;

namespace {

QString point()
{
    static const QString separator = QLocale::system().decimalPoint();
    return separator;
}

std::optional<double> number(const QString &text)
{
    static const QRegularExpression grammar = NumberGrammar::pattern(point());
    return NumberGrammar::read(text, point(), grammar);
}

QString describe(const std::optional<Fields> &fields)
{
    if (!fields)
        return QStringLiteral("no change");
    return QStringLiteral("\"%1\" \"%2\" \"%3\" \"%4\"")
        .arg(fields->hours, fields->minutes, fields->seconds, fields->beats);
}

[[noreturn]] void fail(const char *conversion, const Fields &in, const QString &zone,
                       const std::optional<Fields> &out, const std::optional<Fields> &expected)
{
    std::fprintf(stderr, "%s of %s at zone \"%s\"\n  gave     %s\n  expected %s\n", conversion,
                 qPrintable(describe(in)), qPrintable(zone), qPrintable(describe(out)),
                 qPrintable(describe(expected)));
    std::abort();
}

std::optional<Fields> expectedTimeToBeats(const Fields &in, const QString &zone)
{
    Fields out = in;
    const auto h = number(in.hours);
    if (!h)
        return std::nullopt;
    if (*h > 23) {
        out.hours = out.minutes = out.seconds = QStringLiteral("00");
        return out;
    }
    const auto m = number(in.minutes);
    if (!m)
        return std::nullopt;
    if (*m > 59) {
        out.minutes = out.seconds = QStringLiteral("00");
        return out;
    }
    const auto s = number(in.seconds);
    if (!s)
        return std::nullopt;
    if (*s > 59) {
        out.minutes = out.seconds = QStringLiteral("00");
        return out;
    }
    const auto z = number(zone);
    if (!z)
        return std::nullopt;
    const double t = (*h * 3600.0 + (*m - *z) * 60.0) + *s;
    const auto count = NumberGrammar::evenRounded(t * 1000.0 / 86400.0, -32768.0, 32767.0);
    if (!count)
        return std::nullopt;
    out.beats = QString::number(std::int64_t(*count));
    return out;
}

// A count as the main window writes it: "-" only when negative, no leading
// zeros, and within the 16-bit range.
bool isCountText(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("\\A(?:0|-?[1-9][0-9]{0,4})\\z"));
    if (!form.match(text).hasMatch())
        return false;
    const int value = text.toInt();
    return value >= -32768 && value <= 32767;
}

void checkTimeToBeats(const Fields &in, const QString &zone)
{
    const auto out = Calculation::timeToBeats(in, Numbers::readNumber(zone));
    const auto expected = expectedTimeToBeats(in, zone);
    if (out != expected)
        fail("time to beats", in, zone, out, expected);
    if (out && out->beats != in.beats && !isCountText(out->beats))
        fail("time to beats", in, zone, out, expected);
}

std::int64_t floorDivide(std::int64_t value, std::int64_t by, std::int64_t &rest)
{
    std::int64_t quotient = value / by;
    rest = value % by;
    if (rest < 0) {
        rest += by;
        --quotient;
    }
    return quotient;
}

void checkBeatsToTime(const Fields &in, const QString &zone)
{
    const auto out = Calculation::beatsToTime(in, Numbers::readNumber(zone));

    std::optional<Fields> expected;
    const auto beats = number(in.beats);
    const auto z = number(zone);
    if (beats && z) {
        const auto utc =
            NumberGrammar::evenRounded(*beats / (1000.0 / 86400.0), -2147483648.0, 2147483647.0);
        const double local = utc ? *utc + *z * 60.0 : NAN;
        if (utc && std::fabs(local) < 9007199254740992.0) {
            std::int64_t withinDay = 0;
            const auto seconds = std::int64_t(std::nearbyint(local));
            const std::int64_t day = floorDivide(seconds, 86400, withinDay);
            const std::int64_t hours = withinDay / 3600;
            expected = in;
            expected->hours =
                day > 0 ? QString::number(hours) : QString::number(hours).rightJustified(2, u'0');
            expected->minutes = QString::number(withinDay % 3600 / 60).rightJustified(2, u'0');
            expected->seconds = QString::number(withinDay % 60).rightJustified(2, u'0');
        }
    }
    if (out != expected)
        fail("beats to time", in, zone, out, expected);

    // The forms, checked once more on their own.
    static const QRegularExpression twoDigits(QStringLiteral("\\A[0-5][0-9]\\z"));
    static const QRegularExpression hoursForm(QStringLiteral("\\A(?:[01]?[0-9]|2[0-3])\\z"));
    if (out &&
        (out->beats != in.beats || !twoDigits.match(out->minutes).hasMatch() ||
         !twoDigits.match(out->seconds).hasMatch() || !hoursForm.match(out->hours).hasMatch()))
        fail("beats to time", in, zone, out, expected);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QStringList texts =
        QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size)).split(u'\n');
    while (texts.size() < 5)
        texts.append(QString());
    const Fields in{texts[0], texts[1], texts[2], texts[3]};
    checkTimeToBeats(in, texts[4]);
    checkBeatsToTime(in, texts[4]);
    return 0;
}

// The beat formula on four texts (hours, minutes, seconds, zone offset):
// it fails when one of them is not a number; otherwise it gives exactly the
// step-by-step double computation, rounded half to even, and fails only when
// that leaves the 16-bit range.
//
// Input: the four texts in UTF-8, one to a line; missing lines are empty.
#include "beat.h"
#include "numbergrammar.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

// Half to even, written without nearbyint: the whole number below, and the
// one above where the rest is more than a half, or exactly a half and the
// one below is odd.
std::optional<std::int16_t> evenRounded(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    const double below = std::floor(value);
    const double rest = value - below;
    const bool belowIsOdd = std::fmod(below, 2.0) != 0.0;
    const double rounded = (rest > 0.5 || (rest == 0.5 && belowIsOdd)) ? below + 1.0 : below;
    if (rounded < -32768.0 || rounded > 32767.0)
        return std::nullopt;
    return std::int16_t(rounded);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const QString point = QLocale::system().decimalPoint();
    static const QRegularExpression grammar = NumberGrammar::pattern(point);

    QStringList texts =
        QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size)).split(u'\n');
    while (texts.size() < 4)
        texts.append(QString());

    const auto count = Beat::beatCount(texts[0], texts[1], texts[2], texts[3]);

    std::optional<std::int16_t> expected;
    const auto h = NumberGrammar::read(texts[0], point, grammar);
    const auto m = NumberGrammar::read(texts[1], point, grammar);
    const auto s = NumberGrammar::read(texts[2], point, grammar);
    const auto z = NumberGrammar::read(texts[3], point, grammar);
    if (h && m && s && z) {
        const double a = *h * 3600.0;
        const double b = (*m - *z) * 60.0;
        const double t = (a + b) + *s;
        const double n = t * 1000.0;
        const double q = n / 86400.0;
        expected = evenRounded(q);
        if (count && *count != Beat::beatCount(*h, *m, *s, *z)) {
            std::fprintf(stderr, "the text and the number forms disagree\n");
            std::abort();
        }
    }
    if (count != expected) {
        std::fprintf(stderr, "count %s, expected %s\n",
                     count ? qPrintable(QString::number(*count)) : "none",
                     expected ? qPrintable(QString::number(*expected)) : "none");
        for (const QString &text : texts.first(4))
            std::fprintf(stderr, "  \"%s\"\n", text.toUtf8().constData());
        std::abort();
    }
    return 0;
}

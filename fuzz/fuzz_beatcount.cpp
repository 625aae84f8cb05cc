// The beat formula on four texts (hours, minutes, seconds, offset),
// each read as the program reads a field or a saved offset: there is a count
// only when all four are numbers; then it is exactly the step-by-step
// double computation, rounded half to even, and fails only when that leaves
// the 16-bit range.
//
// Input: the four texts in UTF-8, one to a line; missing lines are empty.
#include "beat.h"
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

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const QString point = QLocale::system().decimalPoint();
    static const QRegularExpression grammar = NumberGrammar::pattern(point);

    QStringList texts =
        QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size)).split(u'\n');
    while (texts.size() < 4)
        texts.append(QString());

    std::optional<std::int16_t> count;
    const auto hours = Numbers::readNumber(texts[0], point);
    const auto minutes = Numbers::readNumber(texts[1], point);
    const auto seconds = Numbers::readNumber(texts[2], point);
    const auto offset = Numbers::readNumber(texts[3], point);
    if (hours && minutes && seconds && offset)
        count = Beat::beatCount(*hours, *minutes, *seconds, *offset);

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
        if (const auto rounded = NumberGrammar::evenRounded(q, -32768.0, 32767.0))
            expected = std::int16_t(*rounded);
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

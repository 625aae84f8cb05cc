// Number reading against the grammar: a text is accepted exactly when the
// regular expression of numbergrammar.h matches it, and then its value is
// the one strtod gives for the same digits, to the last bit.
//
// Input: the first byte picks the decimal separator and whether the rest is
// read as UTF-8 or as raw UTF-16 code units (which reach lone surrogates and
// every other QChar); the rest is the text.
#include "numbergrammar.h"
#include "numbers.h"

#include <QString>

#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const std::array<QString, 4> separators{QStringLiteral("."), QStringLiteral(","),
                                        QStringLiteral("\u066b"), QStringLiteral("::")};

const QRegularExpression &grammarFor(std::size_t index)
{
    static const std::array<QRegularExpression, 4> grammars{
        NumberGrammar::pattern(separators[0]), NumberGrammar::pattern(separators[1]),
        NumberGrammar::pattern(separators[2]), NumberGrammar::pattern(separators[3])};
    return grammars[index];
}

[[noreturn]] void fail(const char *what, const QString &text, const QString &point)
{
    std::fprintf(stderr, "%s\n  text: \"%s\"\n  separator: \"%s\"\n", what,
                 text.toUtf8().constData(), point.toUtf8().constData());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t index = data[0] & 3u;
    const bool utf16 = (data[0] & 4u) != 0;
    const char *bytes = reinterpret_cast<const char *>(data + 1);
    const auto length = qsizetype(size - 1);
    QString text;
    if (utf16) {
        text.resize(length / 2);
        std::memcpy(text.data(), bytes, std::size_t(length / 2) * 2);
    } else {
        text = QString::fromUtf8(bytes, length);
    }
    const QString &point = separators[index];

    const auto read = Numbers::readNumber(text, point);
    const auto expected = NumberGrammar::read(text, point, grammarFor(index));
    if (read.has_value() != expected.has_value())
        fail(read ? "accepted a text outside the grammar" : "refused a text of the grammar", text,
             point);
    if (read && std::bit_cast<std::uint64_t>(*read) != std::bit_cast<std::uint64_t>(*expected)) {
        std::fprintf(stderr, "read %.17g, expected %.17g\n", *read, *expected);
        fail("read the wrong value", text, point);
    }
    return 0;
}

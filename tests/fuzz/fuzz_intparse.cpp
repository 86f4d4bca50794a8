// Fuzzes the integer parse against a plain model of the integer grammar and of its rejections.
#include "support/intparse.h"
#include "support/toolkiterror.h"

#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

namespace {

[[noreturn]] void mismatch(const char* what, const QString& text, const QString& detail) {
    std::fprintf(stderr, "fuzz_intparse: %s for '%s' (%d chars): %s\n", what,
                 text.toUtf8().constData(), static_cast<int>(text.size()),
                 detail.toUtf8().constData());
    std::abort();
}

bool isDecimalDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

bool isHexDigit(char16_t c) {
    return isDecimalDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

std::int64_t hexDigitValue(char16_t c) {
    if (isDecimalDigit(c))
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return c - u'A' + 10;
}

// The model of the grammar: spaces, a sign, a prefix, digits and nothing else. Once leading
// zeros are gone the number of digits alone says whether the value can fit, and a value of
// at most 10 decimal or 8 hexadecimal digits is computed exactly in 64 bits.
std::optional<int> modelValue(const QString& text) {
    QStringView rest(text);
    while (!rest.isEmpty() && rest.front() == u' ')
        rest = rest.mid(1);
    bool negative = false;
    if (!rest.isEmpty() && (rest.front() == u'+' || rest.front() == u'-')) {
        negative = rest.front() == u'-';
        rest = rest.mid(1);
    }
    bool hex = false;
    if (rest.startsWith(u'$')) {
        hex = true;
        rest = rest.mid(1);
    } else if (rest.startsWith(u"0x") || rest.startsWith(u"0X")) {
        hex = true;
        rest = rest.mid(2);
    }
    if (rest.isEmpty())
        return std::nullopt;
    for (QChar ch : rest) {
        if (!(hex ? isHexDigit(ch.unicode()) : isDecimalDigit(ch.unicode())))
            return std::nullopt;
    }
    while (rest.size() > 1 && rest.front() == u'0')
        rest = rest.mid(1);
    if (rest.size() > (hex ? 8 : 10))
        return std::nullopt;
    std::int64_t magnitude = 0;
    for (QChar ch : rest)
        magnitude = magnitude * (hex ? 16 : 10) + hexDigitValue(ch.unicode());
    if (hex) {
        std::uint32_t bits = static_cast<std::uint32_t>(magnitude);
        if (negative)
            bits = ~bits + 1u;
        return static_cast<std::int32_t>(bits);
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return static_cast<int>(value);
}

// StrToInt must agree with the model, reject with the exact message, and read back its own
// integer text.
void check(const QString& text, std::optional<int> expected) {
    try {
        const int value = StrToInt(text);
        if (!expected)
            mismatch("accepted", text, QString::number(value));
        if (value != *expected)
            mismatch("wrong value", text,
                     QStringLiteral("got %1, expected %2").arg(value).arg(*expected));
        const QString plain = IntToStr(value);
        if (StrToInt(plain) != value || plain != QString::number(value))
            mismatch("integer text does not read back", text, plain);
    } catch (const ToolkitError& error) {
        if (expected)
            mismatch("rejected", text, error.message());
        const QString message =
            QStringLiteral("'") + text + QStringLiteral("' is not a valid integer value");
        if (error.message() != message)
            mismatch("wrong message", text, error.message());
    }
}

void checkText(const QString& text) {
    check(text, modelValue(text));
}

// Builds a number text from a few bytes: the value is known before any parsing, so the model
// is checked too, on exactly the boundaries random bytes seldom hit.
void checkFormatted(const std::uint8_t* data, std::size_t size) {
    if (size < 7)
        return;
    const unsigned layout = data[0] | (static_cast<unsigned>(data[1]) << 8);
    std::uint64_t raw = 0;
    for (std::size_t i = 2; i < 7; ++i)
        raw = (raw << 8) | data[i];

    // Magnitudes near 0, near the decimal limits, near 32 bits, or anything in 40 bits.
    const std::int64_t delta = static_cast<std::int8_t>(data[6]);
    std::uint64_t magnitude = 0;
    switch (layout & 3u) {
    case 0:
        magnitude = static_cast<std::uint64_t>(delta < 0 ? -delta : delta);
        break;
    case 1:
        magnitude = static_cast<std::uint64_t>(2147483648 + delta);
        break;
    case 2:
        magnitude = static_cast<std::uint64_t>(4294967296 + delta);
        break;
    default:
        magnitude = raw;
        break;
    }
    const int spaces = static_cast<int>((layout >> 2) & 3u);
    const unsigned sign = (layout >> 4) % 3u; // none, '+', '-'
    const unsigned base = (layout >> 6) & 3u; // decimal, '$', "0x", "0X"
    const int zeros = static_cast<int>((layout >> 8) & 3u);
    const bool upper = (layout >> 10) & 1u;
    const unsigned tail = (layout >> 11) & 3u; // nothing, nothing, a space, a letter

    QString text(spaces, QLatin1Char(' '));
    if (sign == 1)
        text += QLatin1Char('+');
    else if (sign == 2)
        text += QLatin1Char('-');
    static const char* const prefixes[] = {"", "$", "0x", "0X"};
    text += QLatin1String(prefixes[base]);
    text += QString(zeros, QLatin1Char('0'));
    QString digits = QString::number(magnitude, base == 0 ? 10 : 16);
    if (upper)
        digits = digits.toUpper();
    text += digits;
    if (tail == 2)
        text += QLatin1Char(' ');
    else if (tail == 3)
        text += QLatin1Char('g');

    const bool negative = sign == 2;
    std::optional<int> expected;
    if (tail < 2) {
        if (base == 0) {
            const std::int64_t m = static_cast<std::int64_t>(magnitude);
            if (negative ? m <= 2147483648 : m <= 2147483647)
                expected = static_cast<int>(negative ? -m : m);
        } else if (magnitude <= 0xFFFFFFFFu) {
            std::uint32_t bits = static_cast<std::uint32_t>(magnitude);
            if (negative)
                bits = 0u - bits;
            expected = static_cast<std::int32_t>(bits);
        }
    }
    if (modelValue(text) != expected)
        mismatch("model disagrees with the built value", text,
                 expected ? QString::number(*expected) : QStringLiteral("rejection"));
    check(text, expected);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const char* chars = reinterpret_cast<const char*>(data);
    const auto length = static_cast<qsizetype>(size);
    checkText(QString::fromUtf8(chars, length));
    checkText(QString::fromLatin1(chars, length));
    // The bytes as UTF-16 code units, so lone surrogates and any other unit come through.
    std::vector<char16_t> units(size / 2);
    for (std::size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    checkText(QString(reinterpret_cast<const QChar*>(units.data()),
                      static_cast<qsizetype>(units.size())));
    checkFormatted(data, size);
    return 0;
}

// Reads integers from counter and record texts and writes them back as plain decimal text.
#include "support/intparse.h"

#include "support/toolkiterror.h"

#include <cstdint>

namespace {

[[noreturn]] void rejectInteger(const QString& text) {
    throw ToolkitError(QStringLiteral("'%1' is not a valid integer value").arg(text));
}

// The value of one digit in the given base, or -1 when ch is not such a digit. Only ASCII
// counts: other scripts' digits are not numbers here.
int digitValue(QChar ch, int base) {
    const char16_t c = ch.unicode();
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (base == 16) {
        if (c >= u'a' && c <= u'f')
            return c - u'a' + 10;
        if (c >= u'A' && c <= u'F')
            return c - u'A' + 10;
    }
    return -1;
}

} // namespace

int StrToInt(const QString& text) {
    const qsizetype size = text.size();
    qsizetype pos = 0;
    while (pos < size && text[pos] == u' ')
        ++pos;

    bool negative = false;
    if (pos < size && (text[pos] == u'+' || text[pos] == u'-')) {
        negative = text[pos] == u'-';
        ++pos;
    }

    int base = 10;
    if (pos < size && text[pos] == u'$') {
        base = 16;
        ++pos;
    } else if (pos + 1 < size && text[pos] == u'0' &&
               (text[pos + 1] == u'x' || text[pos + 1] == u'X')) {
        base = 16;
        pos += 2;
    }

    // Decimal stops at the magnitude of INT_MIN; hexadecimal may fill all 32 bits.
    const std::uint64_t limit = base == 16 ? 0xFFFFFFFFu : (negative ? 2147483648u : 2147483647u);
    if (pos == size)
        rejectInteger(text);
    std::uint64_t magnitude = 0;
    for (; pos < size; ++pos) {
        const int digit = digitValue(text[pos], base);
        if (digit < 0)
            rejectInteger(text);
        magnitude =
            magnitude * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
        if (magnitude > limit)
            rejectInteger(text);
    }

    // Two's complement on 32 bits: "$FFFFFFFF" is -1 and "-$FFFFFFFF" is 1.
    std::uint32_t bits = static_cast<std::uint32_t>(magnitude);
    if (negative)
        bits = 0u - bits;
    return static_cast<int>(static_cast<std::int32_t>(bits));
}

QString IntToStr(int value) {
    return QString::number(value);
}

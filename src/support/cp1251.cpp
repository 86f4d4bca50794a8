// The Windows-1251 code page as a pair of lookup tables, one for each direction.
#include "support/cp1251.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

// Bytes 0x80..0xBF; below them is ASCII and above them the Cyrillic alphabet U+0410..U+044F.
// 0x98 has no character in the code page and stands for the control character U+0098.
constexpr std::array<char16_t, 64> kUpperHalf = {
    u'\u0402', u'\u0403', u'\u201A', u'\u0453', u'\u201E', u'\u2026', u'\u2020', u'\u2021',
    u'\u20AC', u'\u2030', u'\u0409', u'\u2039', u'\u040A', u'\u040C', u'\u040B', u'\u040F',
    u'\u0452', u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014',
    u'\u0098', u'\u2122', u'\u0459', u'\u203A', u'\u045A', u'\u045C', u'\u045B', u'\u045F',
    u'\u00A0', u'\u040E', u'\u045E', u'\u0408', u'\u00A4', u'\u0490', u'\u00A6', u'\u00A7',
    u'\u0401', u'\u00A9', u'\u0404', u'\u00AB', u'\u00AC', u'\u00AD', u'\u00AE', u'\u0407',
    u'\u00B0', u'\u00B1', u'\u0406', u'\u0456', u'\u0491', u'\u00B5', u'\u00B6', u'\u00B7',
    u'\u0451', u'\u2116', u'\u0454', u'\u00BB', u'\u0458', u'\u0405', u'\u0455', u'\u0457',
};

constexpr std::array<char16_t, 256> makeDecodeTable() {
    std::array<char16_t, 256> table{};
    for (int b = 0; b < 0x80; ++b)
        table[b] = static_cast<char16_t>(b);
    for (int b = 0x80; b < 0xC0; ++b)
        table[b] = kUpperHalf[b - 0x80];
    for (int b = 0xC0; b < 0x100; ++b)
        table[b] = static_cast<char16_t>(0x0410 + (b - 0xC0));
    return table;
}

constexpr std::array<char16_t, 256> kDecode = makeDecodeTable();

constexpr char kReplacement = '?';

// One byte for every UTF-16 code unit; a unit outside the code page maps to '?'. Only U+003F
// itself maps to '?' legitimately, which is how fitsCp1251 tells the two apart.
struct EncodeTable {
    std::array<char, 65536> bytes;
    EncodeTable() {
        bytes.fill(kReplacement);
        for (int b = 0; b < 256; ++b)
            bytes[kDecode[b]] = static_cast<char>(b);
    }
};

const EncodeTable& encodeTable() {
    static const EncodeTable table;
    return table;
}

} // namespace

QString decodeCp1251(const QByteArray& bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.constData());
    for (qsizetype i = 0, n = bytes.size(); i < n; ++i)
        out[i] = QChar(kDecode[in[i]]);
    return text;
}

QByteArray encodeCp1251(const QString& text) {
    const auto& table = encodeTable().bytes;
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char* out = bytes.data();
    const QChar* in = text.constData();
    const qsizetype n = text.size();
    qsizetype written = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = in[i].unicode();
        // A whole surrogate pair is one character and so one '?'; a lone surrogate is
        // not in the table and falls through to '?' on its own.
        if (QChar::isHighSurrogate(c) && i + 1 < n && in[i + 1].isLowSurrogate())
            ++i;
        out[written++] = table[c];
    }
    bytes.truncate(written);
    return bytes;
}

bool fitsCp1251(const QString& text) {
    const auto& table = encodeTable().bytes;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (table[c] == kReplacement && c != u'?')
            return false;
    }
    return true;
}

namespace {
bool isLineBreak(char16_t c) {
    return c == u'\r' || c == u'\n' || c == 0x2028 || c == 0x2029;
}
} // namespace

QValidator::State Cp1251LineValidator::validate(QString& input, int& pos) const {
    // Every key press validates the whole text: a long name that fits is not copied.
    if (fitsCp1251(input) && std::none_of(input.cbegin(), input.cend(),
                                          [](QChar ch) { return isLineBreak(ch.unicode()); }))
        return Acceptable;
    const auto& table = encodeTable().bytes;
    const qsizetype n = input.size();
    QString kept;
    kept.reserve(n);
    int keptBeforeCursor = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = input[i].unicode();
        // A surrogate pair is never in the code page: both halves go, as one character.
        if (QChar::isHighSurrogate(c) && i + 1 < n && input[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        if (table[c] == kReplacement && c != u'?' && !isLineBreak(c))
            continue;
        kept += isLineBreak(c) ? QChar(u' ') : QChar(c);
        if (i < pos)
            ++keptBeforeCursor;
    }
    if (kept != input) {
        input = kept;
        pos = keptBeforeCursor;
    }
    return Acceptable;
}

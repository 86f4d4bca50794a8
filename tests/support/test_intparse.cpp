// Checks the integer parse against the texts it must accept and reject, and the integer text.
#include "support/intparse.h"
#include "support/toolkiterror.h"

#include <QTest>
#include <climits>

namespace {

// The message StrToInt threw for text, or an empty text when it returned normally.
QString parseError(const QString& text) {
    // The parsed value is dropped, since only the message matters here. An accepted text gives an
    // empty QString, which can't equal an expected message, so rejectsText fails for it.
    try {
        StrToInt(text);
    } catch (const ToolkitError& error) {
        return error.message();
    }
    return QString();
}

} // namespace

// Each slot ending in _data fills the table for the slot named before the ending, and Qt Test runs
// that slot once per row.
class IntParseTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void acceptsText_data();
    void acceptsText();
    void rejectsText_data();
    void rejectsText();
    void rejectionQuotesTextAsGiven();
    void intToStrRoundTrip_data();
    void intToStrRoundTrip();
};

void IntParseTest::acceptsText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");

    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("plain decimal") << "123" << 123;
    QTest::newRow("plus sign") << "+7" << 7;
    QTest::newRow("minus sign") << "-5" << -5;
    QTest::newRow("minus zero") << "-0" << 0;
    QTest::newRow("leading zeros") << "007" << 7;
    QTest::newRow("leading spaces") << "   42" << 42;
    QTest::newRow("spaces before sign") << "  -42" << -42;
    QTest::newRow("largest int") << "2147483647" << INT_MAX;
    // The digits alone, 2147483648, are one above INT_MAX, so a parse that built the positive
    // number in an int and then negated it would overflow.
    QTest::newRow("smallest int") << "-2147483648" << INT_MIN;
    QTest::newRow("many zeros before largest int") << "0000000000002147483647" << INT_MAX;
    QTest::newRow("dollar hex") << "$10" << 16;
    QTest::newRow("0x lower-case digits") << "0x1f" << 31;
    // 0xABC is 10 * 256 + 11 * 16 + 12 = 2748.
    QTest::newRow("0X mixed-case digits") << "0XAbC" << 2748;
    QTest::newRow("0x zero") << "0x0" << 0;
    QTest::newRow("minus before dollar") << "-$10" << -16;
    QTest::newRow("minus before 0x") << "-0x10" << -16;
    QTest::newRow("plus before dollar") << "+$ff" << 255;
    QTest::newRow("spaces before hex") << "  $A" << 10;
    QTest::newRow("hex largest positive") << "$7FFFFFFF" << INT_MAX;
    QTest::newRow("hex top bit only") << "$80000000" << INT_MIN;
    // Hex digits are taken as a 32-bit pattern, so eight Fs read as -1, while a decimal text must
    // lie within int: 2147483648 is rejected below.
    QTest::newRow("hex all bits") << "$FFFFFFFF" << -1;
    // The sign applies after the pattern is read: -(-1) = 1.
    QTest::newRow("hex all bits negated") << "-$FFFFFFFF" << 1;
    // The value decides whether hex fits, not the number of digits, so leading zeros cost nothing.
    QTest::newRow("hex zeros before full width") << "$000000000FFFFFFFF" << -1;
}

void IntParseTest::acceptsText() {
    QFETCH(QString, text);
    QFETCH(int, value);
    // A rejection is caught so that the failing row reports the parser's message instead of an
    // exception leaving the test.
    try {
        QCOMPARE(StrToInt(text), value);
    } catch (const ToolkitError& error) {
        QFAIL(qPrintable(QStringLiteral("rejected: ") + error.message()));
    }
}

void IntParseTest::rejectsText_data() {
    QTest::addColumn<QString>("text");

    QTest::newRow("empty") << "";
    QTest::newRow("spaces only") << "   ";
    QTest::newRow("minus alone") << "-";
    QTest::newRow("plus alone") << "+";
    QTest::newRow("dollar alone") << "$";
    QTest::newRow("0x alone") << "0x";
    QTest::newRow("sign and prefix alone") << "-$";
    // Spaces are skipped in front only; "   42" is accepted above.
    QTest::newRow("trailing space") << "12 ";
    QTest::newRow("spaces on both sides") << " 12 ";
    QTest::newRow("space inside digits") << "1 2";
    QTest::newRow("space after sign") << "- 5";
    QTest::newRow("two signs") << "+-5";
    QTest::newRow("sign after prefix") << "$-10";
    QTest::newRow("letter after digits") << "12a";
    QTest::newRow("hex digits without prefix") << "ff";
    QTest::newRow("x without the zero") << "x10";
    QTest::newRow("non-hex digit after prefix") << "$1G";
    QTest::newRow("two prefixes") << "$0x1";
    QTest::newRow("decimal point") << "1.0";
    QTest::newRow("exponent") << "1e3";
    // The skipping covers the plain space alone, not tabs or the no-break space in the next row.
    QTest::newRow("leading tab") << "\t5";
    QTest::newRow("leading no-break space") << QStringLiteral("\u00A05");
    // The NUL is appended as a QChar because it must be part of the string, where a parse working
    // on C strings would stop and see a good "5".
    QTest::newRow("trailing NUL") << QStringLiteral("5") + QChar(0);
    // Unicode counts these as decimal digits, so a check by QChar::isDigit would let them through.
    QTest::newRow("Arabic-Indic digits") << QStringLiteral("\u0661\u0662");
    QTest::newRow("fullwidth digit") << QStringLiteral("\uFF11");
    QTest::newRow("just above largest int") << "2147483648";
    QTest::newRow("just below smallest int") << "-2147483649";
    // This exceeds even 64 bits, so a parse must notice the overflow while it reads and not by a
    // range check at the end.
    QTest::newRow("far too many digits") << "99999999999999999999";
    // This is 2 to the power 32, the first value that needs a 33rd bit.
    QTest::newRow("hex beyond 32 bits") << "$100000000";
    QTest::newRow("negative hex beyond 32 bits") << "-0x100000000";
}

void IntParseTest::rejectsText() {
    QFETCH(QString, text);
    QCOMPARE(parseError(text),
             QStringLiteral("'") + text + QStringLiteral("' is not a valid integer value"));
}

void IntParseTest::rejectionQuotesTextAsGiven() {
    QCOMPARE(parseError(QStringLiteral(" 12 ")),
             QStringLiteral("' 12 ' is not a valid integer value"));
    QCOMPARE(parseError(QString()), QStringLiteral("'' is not a valid integer value"));
    // The text holds a QString::arg place marker, which must reach the message unfilled.
    QCOMPARE(parseError(QStringLiteral("%1x")),
             QStringLiteral("'%1x' is not a valid integer value"));
    QCOMPARE(parseError(QStringLiteral("пять")),
             QStringLiteral("'пять' is not a valid integer value"));
}

void IntParseTest::intToStrRoundTrip_data() {
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("zero") << 0 << "0";
    QTest::newRow("one") << 1 << "1";
    QTest::newRow("minus one") << -1 << "-1";
    QTest::newRow("million") << 1000000 << "1000000";
    QTest::newRow("largest int") << INT_MAX << "2147483647";
    QTest::newRow("smallest int") << INT_MIN << "-2147483648";
}

void IntParseTest::intToStrRoundTrip() {
    QFETCH(int, value);
    QFETCH(QString, text);
    QCOMPARE(IntToStr(value), text);
    // INT_MIN is the hard row here, because it has no positive counterpart in int.
    QCOMPARE(StrToInt(IntToStr(value)), value);
}

QTEST_GUILESS_MAIN(IntParseTest)
#include "test_intparse.moc"

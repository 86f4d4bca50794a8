// The record table's helpers: record lines for every poison setting, completing and names.
#include "records/recordtable.h"
#include "support/cp1251.h"

#include <QTest>

// Table-driven checks of three record table helpers: which line a score is read from, how a short
// table is filled up, and how a typed name is made storable. Qt Test finds the private slots by
// name and runs each _data slot before its namesake, which is then called once per row. The column
// names and types declared in a _data slot must therefore match the QFETCH calls in its partner.
// Rows share no state.
class RecordTableTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void scoreLine_data();
    void scoreLine();
    void completion_data();
    void completion();
    void holderName_data();
    void holderName();
};

void RecordTableTest::scoreLine_data() {
    QTest::addColumn<bool>("poison");
    QTest::addColumn<int>("period");
    QTest::addColumn<int>("line");
    for (int v = 1; v <= 10; ++v)
        QTest::addRow("poison every %d moves", v) << true << v << 3 * v - 2;
    QTest::newRow("no poison") << false << 5 << 31;
    QTest::newRow("no poison ignores an odd period") << false << 0 << 31;
    // A period the spin box should never give still stays inside the table.
    QTest::newRow("period 0 reads record 1") << true << 0 << 1;
    QTest::newRow("negative period reads record 1") << true << -7 << 1;
    QTest::newRow("period 11 reads record 10") << true << 11 << 28;
    // The period has to be limited before it is multiplied, as 3 * 2147483647 does not fit in an
    // int.
    QTest::newRow("huge period reads record 10") << true << 2147483647 << 28;
}

void RecordTableTest::scoreLine() {
    QFETCH(bool, poison);
    QFETCH(int, period);
    QFETCH(int, line);
    QCOMPARE(recordscoreline(poison, period), line);
}

void RecordTableTest::completion_data() {
    QTest::addColumn<int>("lineCount");
    QTest::addColumn<int>("line");      // the holder line of the record to be written
    QTest::addColumn<int>("completed"); // the table's length afterwards
    QTest::newRow("empty, record on lines 0 .. 2") << 0 << 2 << 3;
    QTest::newRow("empty, record on lines 31 and 32") << 0 << 32 << 33;
    QTest::newRow("one line, record on lines 1 and 2") << 1 << 2 << 3;
    QTest::newRow("10 lines, record within them") << 10 << 8 << 10;
    QTest::newRow("10 lines, holder line is the 11th") << 10 << 10 << 11;
    QTest::newRow("20 lines, record on lines 19 and 20") << 20 << 20 << 21;
    QTest::newRow("32 lines, record on lines 31 and 32") << 32 << 32 << 33;
    QTest::newRow("32 lines, record on lines 1 and 2") << 32 << 2 << 32;
    QTest::newRow("33 lines") << 33 << 32 << 33;
    QTest::newRow("40 lines") << 40 << 32 << 40;
}

void RecordTableTest::completion() {
    QFETCH(int, lineCount);
    QFETCH(int, line);
    QFETCH(int, completed);
    QStringList table;
    // Numbered lines make a moved or overwritten one show up against the copy in given.
    for (int i = 0; i < lineCount; ++i)
        table << QStringLiteral("строка %1").arg(i);
    const QStringList given = table;
    completerecordtable(table, line);
    const QStringList defaults = defaultrecordtable();
    QCOMPARE(table.size(), completed);
    QCOMPARE(table.mid(0, lineCount), given); // what the file had stays
    // Added lines must equal the defaults at the same positions. From 20 lines to 21 that is one
    // line, default 20; with nothing added the count is 0 and both sides are empty.
    QCOMPARE(table.mid(lineCount), defaults.mid(lineCount, completed - qMin(lineCount, completed)));
}

void RecordTableTest::holderName_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::newRow("plain Cyrillic") << QStringLiteral("Ёлка Ъ") << QStringLiteral("Ёлка Ъ");
    // QCOMPARE treats null and empty strings as equal, so either result passes.
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("CR LF is two spaces") << QStringLiteral("a\r\nb") << QStringLiteral("a  b");
    QTest::newRow("line breaks at both ends") << QStringLiteral("\nx\r") << QStringLiteral(" x ");
    QTest::newRow("Unicode separators")
        << (QString(QChar(0x2028)) + QChar(0x2029)) << QStringLiteral("  ");
    QTest::newRow("next line U+0085 is no line break; outside the code page")
        << QString(QChar(0x0085)) << QStringLiteral("?");
    QTest::newRow("ellipsis and U+0098 are in the code page")
        << (QString(QChar(0x2026)) + QChar(0x0098)) << (QString(QChar(0x2026)) + QChar(0x0098));
    QTest::newRow("tab kept") << QStringLiteral("a\tb") << QStringLiteral("a\tb");
    QTest::newRow("Greek becomes ?") << QStringLiteral("αβ") << QStringLiteral("??");
    // The emoji is two QChars, a surrogate pair, so replacing per QChar would give two question
    // marks.
    QTest::newRow("astral character is one ?") << QStringLiteral("x🎉y") << QStringLiteral("x?y");
}

void RecordTableTest::holderName() {
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    const QString name = recordholdername(typed);
    QCOMPARE(name, stored);
    QVERIFY(fitsCp1251(name));
}

// Supplies main(); the moc include after it is needed because the Q_OBJECT class is defined in a
// .cpp file.
QTEST_MAIN(RecordTableTest)
#include "test_recordtable.moc"

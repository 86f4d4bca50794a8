// The committed default records file, tests/fixtures/players.dat, against the game's own table.
#include "common/gamefixture.h"
#include "records/recordtable.h"
#include "support/textlist.h"

#include <QFile>
#include <QTest>

namespace {
QByteArray fixturebytes() {
    QFile file(QStringLiteral(VELMORA_FIXTURES "/players.dat"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

enum class Source { BuiltInTable, Memo1, CreatedOnYes };
} // namespace
Q_DECLARE_METATYPE(Source)

class FixtureTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void layout();
    void sameAsTheGame_data();
    void sameAsTheGame();
};

// Read as bytes, not through the game's reader: 33 lines each ending in CR LF (no checkout or
// editor has turned them into LF), the holder and "нет" in Windows-1251, 201 bytes in all.
void FixtureTest::layout() {
    const QByteArray bytes = fixturebytes();
    QCOMPARE(bytes.size(), 201);
    QVERIFY(bytes.endsWith("\r\n"));
    const QList<QByteArray> lines = bytes.chopped(2).split('\n');
    QCOMPARE(lines.size(), RecordTableLines);
    for (const QByteArray& line : lines) {
        QVERIFY2(line.endsWith('\r') || &line == &lines.last(), line.constData());
        QVERIFY2(!line.chopped(line.endsWith('\r') ? 1 : 0).contains('\r'), line.constData());
    }
    QCOMPARE(lines[2], QByteArray("\xED\xE5\xE8\xE7\xE2\xE5\xF1\xF2\xE5\xED\r"));
    QCOMPARE(lines[30], QByteArray("\xED\xE5\xF2\r"));
}

void FixtureTest::sameAsTheGame_data() {
    QTest::addColumn<Source>("source");
    QTest::newRow("the default record table, as the game writes it") << Source::BuiltInTable;
    QTest::newRow("Memo1 of a new main window, as the game writes it") << Source::Memo1;
    QTest::newRow("the file the game creates when the question is answered Yes")
        << Source::CreatedOnYes;
}

void FixtureTest::sameAsTheGame() {
    QFETCH(Source, source);
    const QByteArray fixture = fixturebytes();
    QVERIFY(!fixture.isEmpty());
    QByteArray game;
    switch (source) {
    case Source::BuiltInTable:
        game = TextList::toBytes(defaultrecordtable());
        break;
    case Source::Memo1: {
        // A file other than the default, which start-up does not read: Memo1 holds the table
        // the window was built with.
        QStringList other = defaultrecordtable();
        other[31] = QStringLiteral("5");
        const QByteArray otherBytes = TextList::toBytes(other);
        GameFixture window(&otherBytes);
        window.create();
        game = TextList::toBytes(window.form().Memo1.Strings);
        break;
    }
    case Source::CreatedOnYes: {
        GameFixture window;
        window.answerer().click(QStringLiteral("&Yes"));
        window.create();
        QCOMPARE(window.answerer().seen().size(), 1);
        game = window.filebytes();
        break;
    }
    }
    // Line by line first, for a message that names the line; then every byte.
    QCOMPARE(TextList::fromBytes(game), TextList::fromBytes(fixture));
    QCOMPARE(game, fixture);
}

QTEST_MAIN(FixtureTest)
#include "test_fixture.moc"

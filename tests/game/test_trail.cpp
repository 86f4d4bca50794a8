// Checks the snake's trail list: its header, item texts, reset, growth, dropping and empty reads.
#include "game/traillist.h"
#include "support/toolkiterror.h"

#include <QTest>
#include <functional>

namespace {

// Every item of the list as its text, header first.
QStringList items(const TrailList& list) {
    QStringList texts;
    for (int i = 0; i < list.count(); ++i)
        texts << list.item(i);
    return texts;
}

} // namespace

// Each test builds its own list, so no state passes between them and they may run in any order.
class TrailTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void newListHoldsOnlyTheHeader();
    void resetToTheStartCell();
    void resetForgetsEarlierCells();
    void oneCellMovePassesThroughHeaderOnly();
    void growthAppendsWithoutDropping();
    void dropOldestMovesTheTail();
    // Qt Test finds the rows of a test by this name: the test's own name plus _data.
    void readingACellOfAnEmptyListThrows_data();
    void readingACellOfAnEmptyListThrows();
};

// The header counts as an item, so a list without cells has a count of 1, not 0.
void TrailTest::newListHoldsOnlyTheHeader() {
    const TrailList list;
    QCOMPARE(list.count(), 1);
    QCOMPARE(list.item(0), QStringLiteral("Ходы"));
}

void TrailTest::resetToTheStartCell() {
    TrailList list;
    list.reset(240, 180);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    QCOMPARE(items(list), (QStringList{QStringLiteral("Ходы"), "240", "180"}));
    QCOMPARE(list.count(), 3);
    // With a single cell the oldest and the newest are the same pair of items.
    QCOMPARE(list.oldestx(), 240);
    QCOMPARE(list.oldesty(), 180);
    QCOMPARE(list.newestx(), 240);
    QCOMPARE(list.newesty(), 180);
}

void TrailTest::resetForgetsEarlierCells() {
    TrailList list;
    list.reset(0, 0);
    list.append(20, 0);
    list.append(40, 0);
    list.reset(240, 180);
    QCOMPARE(items(list), (QStringList{QStringLiteral("Ходы"), "240", "180"}));
}

// A move without growth drops the tail first and then appends the new head, so a one-cell snake
// leaves the list with no cell in between. The append must work from that state and make its cell
// both oldest and newest.
void TrailTest::oneCellMovePassesThroughHeaderOnly() {
    TrailList list;
    list.reset(240, 180);
    list.dropoldest();
    QCOMPARE(list.count(), 1);
    QCOMPARE(items(list), QStringList{QStringLiteral("Ходы")});
    list.append(260, 180);
    QCOMPARE(items(list), (QStringList{QStringLiteral("Ходы"), "260", "180"}));
    QCOMPARE(list.oldestx(), 260);
    QCOMPARE(list.newestx(), 260);
}

void TrailTest::growthAppendsWithoutDropping() {
    TrailList list;
    list.reset(240, 180);
    list.append(260, 180);
    // Each cell takes two items after the header, x then y: two cells give 1 + 2 * 2 = 5, and four
    // give 9.
    QCOMPARE(list.count(), 5);
    list.append(260, 200);
    list.append(260, 180); // a cell may stand in the list twice
    QCOMPARE(list.count(), 9);
    QCOMPARE(items(list), (QStringList{QStringLiteral("Ходы"), "240", "180", "260", "180", "260",
                                       "200", "260", "180"}));
    QCOMPARE(list.oldestx(), 240);
    QCOMPARE(list.oldesty(), 180);
    QCOMPARE(list.newestx(), 260);
    QCOMPARE(list.newesty(), 180);
}

void TrailTest::dropOldestMovesTheTail() {
    TrailList list;
    list.reset(0, 380);
    list.append(20, 380);
    list.append(20, 360);
    list.dropoldest();
    // The drop takes the pair right after the header, here 0 and 380, and the header stays at
    // index 0.
    QCOMPARE(items(list), (QStringList{QStringLiteral("Ходы"), "20", "380", "20", "360"}));
    QCOMPARE(list.oldestx(), 20);
    QCOMPARE(list.oldesty(), 380);
    QCOMPARE(list.newestx(), 20);
    QCOMPARE(list.newesty(), 360);
}

void TrailTest::readingACellOfAnEmptyListThrows_data() {
    QTest::addColumn<int>("read");     // 0 oldest x, 1 oldest y, 2 newest x, 3 newest y, 4 item 1
    QTest::addColumn<bool>("dropped"); // emptied by dropping the only cell, or never filled
    const char* names[] = {"oldest x", "oldest y", "newest x", "newest y", "item 1"};
    for (int read = 0; read < 5; ++read) {
        QTest::addRow("%s of a new list", names[read]) << read << false;
        QTest::addRow("%s after dropping the only cell", names[read]) << read << true;
    }
}

void TrailTest::readingACellOfAnEmptyListThrows() {
    QFETCH(int, read);
    QFETCH(bool, dropped);
    TrailList list;
    if (dropped) {
        list.reset(240, 180);
        list.dropoldest();
    }
    // The order must match the numbers in the read column, which index this array. The lambdas
    // hold the list by reference and read it only when called inside the try.
    const std::function<void()> reads[] = {
        [&] { (void)list.oldestx(); }, [&] { (void)list.oldesty(); }, [&] { (void)list.newestx(); },
        [&] { (void)list.newesty(); }, [&] { (void)list.item(1); }};
    // Stays empty if the read throws nothing, so the check of the message's start then fails too.
    QString message;
    try {
        reads[read]();
    } catch (const ToolkitError& error) {
        message = error.message();
    }
    QVERIFY2(message.startsWith(QStringLiteral("List index out of bounds")), qPrintable(message));
    QCOMPARE(list.count(), 1); // the failed read changed nothing
}

QTEST_MAIN(TrailTest)
#include "test_trail.moc"

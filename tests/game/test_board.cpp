// Checks the board on the real main window: the empty grid, painting and probing cells, and the
// search for a random empty cell.
#include "common/gamefixture.h"
#include "common/rastercheck.h"

#include <QTest>
#include <random>

namespace {

// Drives the real game form and checks board drawing, cell probing and the random search for an
// empty cell. A test builds its own GameFixture from the default records file, so no state passes
// between tests. Cells are named by their top-left pixel, in steps of 20 on a 500 x 400 board,
// which gives 25 columns and 20 rows. Colour goes in through setbrush followed by paintcell and
// comes back through probecell or the raw pixels. beginplay wipes the board, so painting that must
// last comes after it.
const TColor kCellColours[] = {clSilver, clGray, clLime, clGreen, clYellow, clTeal, clBlue, clRed};

// Every cell painted red except the listed ones, which stay silver.
void fillexcept(TForm1& f, const QList<QPoint>& silver) {
    // beginplay has to run first: it turns the whole board silver, and the skipped cells rely on
    // that because nothing here paints them.
    f.beginplay();
    f.setbrush(clRed);
    for (int y = 0; y < 400; y += 20)
        for (int x = 0; x < 500; x += 20)
            if (!silver.contains(QPoint(x, y)))
                f.paintcell(x, y);
}

// QImage::copy makes a deep copy, so later painting on the board cannot alter the picture kept for
// comparison.
QImage snapshot(const TForm1& f) {
    return f.board.image().copy();
}

} // namespace

// Qt Test pairs a slot with its _data slot by name and runs it once per row, so the two must be
// renamed together. A failed QVERIFY or QCOMPARE returns from the slot, so the lines after one may
// rely on its condition.
class BoardTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void beginplayDrawsTheEmptyGrid();
    void paintedCell_data();
    void paintedCell();
    void probeReadsTheLastPaint();
    void probeReadsTheCentrePixel();
    void probeOutsideTheBoard_data();
    void probeOutsideTheBoard();
    void randomEmptyCellOnlyFindsSilver();
    void randomEmptyCellDrawsColumnThenRow_data();
    void randomEmptyCellDrawsColumnThenRow();
    void randomEmptyCellOnAFullBoard();
    void randomEmptyCellSkipsTrailCells_data();
    void randomEmptyCellSkipsTrailCells();
};

void BoardTest::beginplayDrawsTheEmptyGrid() {
    const QByteArray bytes = defaultrecordsfile();
    GameFixture game(&bytes);
    game.create();
    TForm1& f = game.form();
    // A used board with a pen of another colour: beginplay must wipe it and reset the pen.
    f.setbrush(clBlue);
    for (int x = 0; x < 500; x += 40)
        f.paintcell(x, 180);
    f.board.setPenColor(clRed);
    f.beginplay();

    for (const QString& row : game.board())
        QCOMPARE(row, QString(25, QLatin1Char('.')));
    // Multiples of 20 end at 480 and 380, so 499 and 399 close the right and bottom edges. A fresh
    // cell is therefore gray only along its left and top: (20, 5) is gray and (39, 5) is silver,
    // while (499, 5) is gray.
    const QString mismatch = firstMismatch(f.board, [](int x, int y) {
        const bool grid = x % 20 == 0 || y % 20 == 0 || x == 499 || y == 399;
        return grid ? clGray : clSilver;
    });
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    QCOMPARE(f.board.penColor(), clGray);
}

void BoardTest::paintedCell_data() {
    QTest::addColumn<QPoint>("cell");
    QTest::addColumn<TColor>("brush");
    QTest::newRow("top-left cell, lime") << QPoint(0, 0) << clLime;
    QTest::newRow("bottom-right cell, blue") << QPoint(480, 380) << clBlue;
    QTest::newRow("start cell, teal") << QPoint(240, 180) << clTeal;
    QTest::newRow("right column, red") << QPoint(480, 0) << clRed;
    // The three bytes differ, so a colour that was rounded to a palette or had two bytes swapped
    // would not compare equal.
    QTest::newRow("bottom row, an exact odd colour") << QPoint(0, 380) << TColor(0x010203);
}

void BoardTest::paintedCell() {
    QFETCH(QPoint, cell);
    QFETCH(TColor, brush);
    const QByteArray bytes = defaultrecordsfile();
    GameFixture game(&bytes);
    game.create();
    TForm1& f = game.form();
    f.beginplay();
    // Taken after beginplay and before the paint, this is the reference for each pixel outside the
    // painted cell.
    const QImage before = snapshot(f);
    f.setbrush(brush);
    f.paintcell(cell.x(), cell.y());

    // A QRect of size 20 contains offsets 0 to 19. For the cell (240, 180) that is x 240..259 and
    // y 180..199, so a paint spilling into x = 260 counts as a mismatch.
    const QRect area(cell, QSize(20, 20));
    const QString mismatch = firstMismatch(f.board, [&](int x, int y) -> TColor {
        // The mask drops everything above the low 24 bits, so only the colour itself is compared.
        if (!area.contains(x, y))
            return fromRgb(before.pixel(x, y)) & 0xFFFFFFu; // untouched
        // The ring is one pixel wide and lies inside the cell, which leaves 18 x 18 pixels for the
        // brush colour.
        const bool ring =
            x == cell.x() || x == cell.x() + 19 || y == cell.y() || y == cell.y() + 19;
        return ring ? clGray : brush;
    });
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    QCOMPARE(f.probecell(cell.x(), cell.y()), brush);
    QCOMPARE(f.board.brushColor(), brush); // the brush stays in force
}

void BoardTest::probeReadsTheLastPaint() {
    const QByteArray bytes = defaultrecordsfile();
    GameFixture game(&bytes);
    game.create();
    TForm1& f = game.form();
    f.beginplay();
    // Many paints over the same and neighbouring cells in a fixed pseudo-random order: each
    // cell must read the colour painted into it last, and keep its gray ring.
    const TColor colours[] = {clLime, clGreen, clYellow, clTeal, clBlue, clRed, clSilver};
    std::mt19937 order(7);
    // Indexed row by row as r * 25 + c, so column 3 of row 2 is entry 53. The silver start value
    // matches what beginplay leaves and stays the expected colour of cells outside the painted
    // block.
    QList<TColor> last(25 * 20, clSilver);
    for (int n = 0; n < 3000; ++n) {
        // Only a block of 6 x 5 cells is painted. With 3000 paints over 30 cells each gets about
        // 100, so repaints and painted neighbours are plentiful.
        const int c = std::uniform_int_distribution<int>(0, 5)(order);
        const int r = std::uniform_int_distribution<int>(0, 4)(order);
        const TColor colour = colours[std::uniform_int_distribution<int>(0, 6)(order)];
        f.setbrush(colour);
        f.paintcell(20 * c, 20 * r);
        last[r * 25 + c] = colour;
    }
    for (int r = 0; r < 20; ++r) {
        for (int c = 0; c < 25; ++c) {
            const int x = 20 * c;
            const int y = 20 * r;
            QCOMPARE(f.probecell(x, y), last[r * 25 + c]);
            // Only a painted cell has gray at offset 19. An unpainted one has just the grid lines
            // on its left and top, so the far edges are checked for the block alone. This relies
            // on the 3000 paints having reached all 30 cells.
            const bool painted = c < 6 && r < 5; // those cells have a full ring of their own
            for (int i = 0; i < 20; ++i) {
                QCOMPARE(f.board.pixel(x + i, y), clGray);
                QCOMPARE(f.board.pixel(x, y + i), clGray);
                if (painted) {
                    QCOMPARE(f.board.pixel(x + i, y + 19), clGray);
                    QCOMPARE(f.board.pixel(x + 19, y + i), clGray);
                }
            }
        }
    }
}

void BoardTest::probeReadsTheCentrePixel() {
    const QByteArray bytes = defaultrecordsfile();
    GameFixture game(&bytes);
    game.create();
    TForm1& f = game.form();
    f.beginplay();
    // One pixel of another colour at (x + 10, y + 10) decides the cell; its neighbours do not.
    f.board.setPenColor(clBlue);
    // The rectangle's right and bottom bounds are exclusive, so this sets the single pixel (250,
    // 190), the centre of the cell (240, 180).
    f.board.rectangle(250, 190, 251, 191);
    // One pixel short of the centre (30, 30) of the cell (20, 20); the next call lands one pixel
    // past the centre (70, 70) of the cell (60, 60). Both cells must still read silver.
    f.board.rectangle(29, 29, 30, 30);
    f.board.rectangle(71, 71, 72, 72);
    QCOMPARE(f.probecell(240, 180), clBlue);
    QCOMPARE(f.probecell(20, 20), clSilver);
    QCOMPARE(f.probecell(60, 60), clSilver);
}

// Each position is one whole cell beyond an edge, so its centre is off the board as well: 500 + 10
// is past 499, and -20 + 10 is below 0.
void BoardTest::probeOutsideTheBoard_data() {
    QTest::addColumn<QPoint>("cell");
    QTest::newRow("(500, 180) right of the board") << QPoint(500, 180);
    QTest::newRow("(240, -20) above the board") << QPoint(240, -20);
    QTest::newRow("(-20, 180) left of the board") << QPoint(-20, 180);
    QTest::newRow("(240, 400) below the board") << QPoint(240, 400);
}

void BoardTest::probeOutsideTheBoard() {
    QFETCH(QPoint, cell);
    const QByteArray bytes = defaultrecordsfile();
    GameFixture game(&bytes);
    game.create();
    TForm1& f = game.form();
    f.beginplay();
    // Fill every cell of every colour: the outside probe still matches none of them.
    for (const TColor colour : kCellColours) {
        f.setbrush(colour);
        // These four are the edge cells next to the outside positions. A probe that clamped to the
        // edge would read (499, 190) for (510, 190) and return the ring's gray, which is among the
        // colours ruled out below.
        f.paintcell(480, 180);
        f.paintcell(240, 0);
        f.paintcell(0, 180);
        f.paintcell(240, 380);
        const TColor probe = f.probecell(cell.x(), cell.y());
        for (const TColor cellColour : kCellColours)
            QVERIFY(probe != cellColour);
        QCOMPARE(cellletter(probe), '?');
    }
}

void BoardTest::randomEmptyCellOnlyFindsSilver() {
    const QByteArray bytes = defaultrecordsfile();
    GameFixture game(&bytes);
    game.create(2024);
    TForm1& f = game.form();
    const QList<QPoint> silver{QPoint(0, 0), QPoint(240, 180), QPoint(480, 380)};
    fillexcept(f, silver);
    const QImage before = snapshot(f);
    QList<int> hits(silver.size(), 0);
    // With three empty cells and an even choice, the chance that 300 searches miss one of them is
    // negligible, so the hit counts below can demand each cell.
    for (int n = 0; n < 300; ++n) {
        // (-1, -1) is not in the list, so a search that returned true without setting its results
        // would fail the check below.
        int x = -1;
        int y = -1;
        QVERIFY(f.randomemptycell(x, y));
        QVERIFY2(silver.contains(QPoint(x, y)),
                 qPrintable(QStringLiteral("(%1, %2)").arg(x).arg(y)));
        QCOMPARE(f.probecell(x, y), clSilver);
        ++hits[silver.indexOf(QPoint(x, y))];
    }
    for (int h : hits)
        QVERIFY(h > 0);            // each of the empty cells is found, not only the first one tried
    QCOMPARE(snapshot(f), before); // the search paints nothing
}

// The occupied cells are the first ones the search itself will draw for that seed, which forces it
// to draw again. A cell may be drawn twice, so 40 draws can mean fewer than 40 red cells.
void BoardTest::randomEmptyCellDrawsColumnThenRow_data() {
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("occupied"); // the first this many cells drawn are painted red first
    QTest::newRow("empty board, seed 1") << quint32(1) << 0;
    QTest::newRow("empty board, seed 12345") << quint32(12345) << 0;
    QTest::newRow("first drawn cell occupied") << quint32(99) << 1;
    QTest::newRow("first five drawn cells occupied") << quint32(4242) << 5;
    QTest::newRow("first forty drawn cells occupied") << quint32(777) << 40;
}

void BoardTest::randomEmptyCellDrawsColumnThenRow() {
    QFETCH(quint32, seed);
    QFETCH(int, occupied);
    const QByteArray bytes = defaultrecordsfile();
    GameFixture game(&bytes);
    game.create();
    TForm1& f = game.form();
    f.beginplay();

    // The reference draws: a column 0..24, then a row 0..19, from the same generator.
    std::mt19937 reference(seed);
    auto draw = [&reference] {
        // Separate statements fix the order of the two draws; as arguments of one call their order
        // would be unspecified. The standard leaves the distribution's algorithm to the library,
        // so the results match only while the game draws with the same distribution and bounds.
        const int column = std::uniform_int_distribution<int>(0, 24)(reference);
        const int row = std::uniform_int_distribution<int>(0, 19)(reference);
        return QPoint(20 * column, 20 * row);
    };
    f.setbrush(clRed);
    for (int n = 0; n < occupied; ++n) {
        const QPoint cell = draw();
        f.paintcell(cell.x(), cell.y());
    }
    // Replay from the start: the first reference cell that is silver is the answer.
    reference.seed(seed);
    QPoint expected;
    // Probing, rather than skipping a fixed number of draws, also handles a later draw that
    // repeats a red cell. At most 40 of the 500 cells are red, so a silver one turns up.
    do {
        expected = draw();
    } while (f.probecell(expected.x(), expected.y()) != clSilver);

    // Seeding comes straight before the search, because any number drawn in between would shift
    // the game's sequence against the reference.
    f.seedrandom(seed);
    int x = -1;
    int y = -1;
    QVERIFY(f.randomemptycell(x, y));
    QCOMPARE(QPoint(x, y), expected);
}

void BoardTest::randomEmptyCellOnAFullBoard() {
    const QByteArray bytes = defaultrecordsfile();
    GameFixture game(&bytes);
    game.create(5);
    TForm1& f = game.form();
    fillexcept(f, {});
    const QImage before = snapshot(f);
    int x = 77;
    int y = 77;
    // With no silver cell left the search must give up and return false instead of drawing
    // forever.
    QVERIFY(!f.randomemptycell(x, y));
    QCOMPARE(snapshot(f), before);
    // Clearing one cell makes it the only answer.
    f.setbrush(clSilver);
    f.paintcell(300, 200);
    // The earlier failure must not stick: the search has to notice the repainted cell, and it has
    // to find the one match among 500.
    QVERIFY(f.randomemptycell(x, y));
    QCOMPARE(QPoint(x, y), QPoint(300, 200));
}

void BoardTest::randomEmptyCellSkipsTrailCells_data() {
    QTest::addColumn<QList<QPoint>>("silver");
    QTest::addColumn<QList<QPoint>>("trail"); // oldest first
    QTest::addColumn<QList<QPoint>>("answers");

    const QPoint a(0, 0);
    const QPoint b(240, 180);
    const QPoint c(480, 380);
    const QPoint d(100, 100);
    // The middle silver cell is in the trail between two red ones, so being silver is not enough
    // to be an answer.
    QTest::newRow("one silver cell listed, two not")
        << QList<QPoint>{a, b, c} << QList<QPoint>{QPoint(220, 180), b, QPoint(260, 180)}
        << QList<QPoint>{a, c};
    // Here a appears twice in the trail and b is its last entry, so duplicates and the end of the
    // list must both be honoured.
    QTest::newRow("listed twice, and the tail")
        << QList<QPoint>{a, b, c, d} << QList<QPoint>{a, QPoint(20, 0), a, b}
        << QList<QPoint>{c, d};
    // The search must end when every silver cell is listed.
    QTest::newRow("every silver cell listed")
        << QList<QPoint>{a, b} << QList<QPoint>{a, QPoint(20, 0), QPoint(20, 20), b}
        << QList<QPoint>{};
}

void BoardTest::randomEmptyCellSkipsTrailCells() {
    QFETCH(QList<QPoint>, silver);
    QFETCH(QList<QPoint>, trail);
    QFETCH(QList<QPoint>, answers);
    const QByteArray bytes = defaultrecordsfile();
    GameFixture game(&bytes);
    game.create(77);
    TForm1& f = game.form();
    fillexcept(f, silver);
    game.settrail(trail);
    const QImage before = snapshot(f);
    // For the row without answers this list is empty, and the final loop over the hits then checks
    // nothing.
    QList<int> hits(answers.size(), 0);
    for (int n = 0; n < 200; ++n) {
        int x = -1;
        int y = -1;
        const bool found = f.randomemptycell(x, y);
        // A mismatch returns from the test here, so the break below is reached only when no answer
        // is expected. That row ends after a single search.
        QCOMPARE(found, !answers.isEmpty());
        if (!found)
            break;
        QVERIFY2(answers.contains(QPoint(x, y)),
                 qPrintable(QStringLiteral("(%1, %2)").arg(x).arg(y)));
        ++hits[answers.indexOf(QPoint(x, y))];
    }
    for (int h : hits)
        QVERIFY(h > 0);
    QCOMPARE(snapshot(f), before);
}

// BoardTest has Q_OBJECT and is declared in a .cpp file, so the generated .moc file must be
// included after the class to supply its meta-object code.
QTEST_MAIN(BoardTest)
#include "test_board.moc"

// Checks the board bitmap pixel by pixel: rectangles, lines, clipping and exact colour reads.
#include "common/rastercheck.h"
#include "support/raster.h"

#include <QSet>
#include <QTest>

namespace {

constexpr TColor kBackground = clWhite; // a new raster is white
// Pen, brush and background all differ, so the colour of a pixel tells which of them painted it.
constexpr TColor kPen = 0x808080;
constexpr TColor kBrush = 0x010203;

} // namespace

// The drawing tests state the expected colour as a function of x and y and let firstMismatch
// compare the raster with it; an empty text means that they agree. This catches stray pixels as
// well as missing ones.
class RasterTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void newRasterSize();
    void rectangle_data();
    void rectangle();
    void rectangleKeepsBrushAndPen();
    void line_data();
    void line();
    void lineToContinuesFromLastEnd();
    void pixelOutsideIsInvalid_data();
    void pixelOutsideIsInvalid();
    void exactColoursSurvive_data();
    void exactColoursSurvive();
};

void RasterTest::newRasterSize() {
    const Raster r(500, 400);
    QCOMPARE(r.width(), 500);
    QCOMPARE(r.height(), 400);
    QCOMPARE(r.pixel(0, 0), kBackground);
    QCOMPARE(r.pixel(499, 399), kBackground);
}

void RasterTest::rectangle_data() {
    QTest::addColumn<int>("x1");
    QTest::addColumn<int>("y1");
    QTest::addColumn<int>("x2");
    QTest::addColumn<int>("y2");

    // The values go in the order of the columns above; all four are int, so a swap would compile
    // and go unnoticed.
    auto row = [](const char* name, int x1, int y1, int x2, int y2) {
        QTest::newRow(name) << x1 << y1 << x2 << y2;
    };
    row("board cell 20x20", 240, 180, 260, 200);
    row("whole raster", 0, 0, 500, 400);
    // With x2 = x1 + 1 the first and last columns are the same one, so the pixel belongs to the
    // ring.
    row("1x1 is one pen pixel", 10, 10, 11, 11);
    row("2x2 is all pen", 10, 10, 12, 12);
    // Columns and rows 10 and 12 are ring, which leaves only (11, 11) for the brush.
    row("3x3 has one brush pixel", 10, 10, 13, 13);
    row("2 wide 5 high is all pen", 10, 10, 12, 15);
    row("5 wide 2 high is all pen", 10, 10, 15, 12);
    // The ring lies at -5 and at 4. What shows is brush on 0 .. 3 both ways and pen along column 4
    // and row 4; no new edge is drawn at the raster's border.
    row("clipped at top-left", -5, -5, 5, 5);
    row("clipped at bottom-right", 495, 395, 505, 405);
    row("clipped on the left only", -10, 100, 10, 120);
    // The last column is 499, so a cell starting at 500 leaves no trace.
    row("cell beyond the right edge", 500, 180, 520, 200);
    row("cell above the top edge", 240, -20, 260, 0);
    row("zero width draws nothing", 50, 50, 50, 70);
    row("zero height draws nothing", 50, 50, 70, 50);
    // The corners are not swapped into order: no x is both at least 70 and below 50, so the
    // expectation is an untouched raster.
    row("inverted corners draw nothing", 70, 70, 50, 50);
}

void RasterTest::rectangle() {
    QFETCH(int, x1);
    QFETCH(int, y1);
    QFETCH(int, x2);
    QFETCH(int, y2);
    Raster r(500, 400);
    r.setPenColor(kPen);
    r.setBrushColor(kBrush);
    r.rectangle(x1, y1, x2, y2);
    // Covers x1 .. x2-1 and y1 .. y2-1: the outermost ring in the pen colour (also where it is
    // clipped away, the inside stays brush up to the raster edge), everything else untouched.
    const auto expected = [&](int x, int y) -> TColor {
        // The second corner is exclusive, and this test alone also covers the empty and inverted
        // rows, where it holds for all pixels.
        if (x < x1 || x >= x2 || y < y1 || y >= y2)
            return kBackground;
        // The ring is found from the corners as given, not from the clipped ones.
        if (x == x1 || x == x2 - 1 || y == y1 || y == y2 - 1)
            return kPen;
        return kBrush;
    };
    const QString mismatch = firstMismatch(r, expected);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

void RasterTest::rectangleKeepsBrushAndPen() {
    Raster r(500, 400);
    r.setPenColor(kPen);
    r.setBrushColor(clBlue);
    // The getters and then a second rectangle, for which no colour is set, show that drawing
    // leaves both colours as they were.
    r.rectangle(0, 0, 20, 20);
    QCOMPARE(r.brushColor(), clBlue);
    QCOMPARE(r.penColor(), kPen);
    r.rectangle(40, 0, 60, 20); // paints with the brush left in force
    QCOMPARE(r.pixel(50, 10), clBlue);
    QCOMPARE(r.pixel(40, 10), kPen);
}

void RasterTest::line_data() {
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<QList<QPoint>>("drawn"); // every pixel in the pen colour afterwards

    // Lists n pixels from start onwards. The line's end is left out: run({20, 5}, {-1, 0}, 10)
    // gives x = 20 down to 11 for a line to 10.
    auto run = [](QPoint start, QPoint step, int n) {
        QList<QPoint> pixels;
        for (int i = 0; i < n; ++i)
            pixels << start + i * step;
        return pixels;
    };
    QTest::newRow("horizontal rightwards")
        << QPoint(10, 5) << QPoint(20, 5) << run({10, 5}, {1, 0}, 10);
    // The start is drawn and the end is not, so this covers x = 11 .. 20 while the rightward line
    // between the same points covers 10 .. 19.
    QTest::newRow("horizontal leftwards")
        << QPoint(20, 5) << QPoint(10, 5) << run({20, 5}, {-1, 0}, 10);
    QTest::newRow("vertical downwards") << QPoint(7, 3) << QPoint(7, 9) << run({7, 3}, {0, 1}, 6);
    QTest::newRow("vertical upwards") << QPoint(7, 9) << QPoint(7, 3) << run({7, 9}, {0, -1}, 6);
    QTest::newRow("one pixel long") << QPoint(30, 30) << QPoint(31, 30) << run({30, 30}, {1, 0}, 1);
    QTest::newRow("length 0 draws nothing") << QPoint(30, 30) << QPoint(30, 30) << QList<QPoint>();
    QTest::newRow("diagonal") << QPoint(40, 40) << QPoint(45, 45) << run({40, 40}, {1, 1}, 5);
    QTest::newRow("grid column across the raster")
        << QPoint(20, 0) << QPoint(20, 400) << run({20, 0}, {0, 1}, 400);
    QTest::newRow("grid row across the raster")
        << QPoint(0, 380) << QPoint(500, 380) << run({0, 380}, {1, 0}, 500);
    QTest::newRow("column just off the right edge")
        << QPoint(500, 0) << QPoint(500, 400) << QList<QPoint>();
    QTest::newRow("row just off the bottom edge")
        << QPoint(0, 400) << QPoint(500, 400) << QList<QPoint>();
    // Of the 15 pixels 495 .. 509 the raster holds five, 495 .. 499.
    QTest::newRow("running off the right edge")
        << QPoint(495, 10) << QPoint(510, 10) << run({495, 10}, {1, 0}, 5);
    // The line covers -5 .. 3, of which 0 .. 3 are on the raster. Clipping must not shift its end.
    QTest::newRow("coming in from the left")
        << QPoint(-5, 12) << QPoint(4, 12) << run({0, 12}, {1, 0}, 4);
}

void RasterTest::line() {
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(QList<QPoint>, drawn);
    Raster r(500, 400);
    r.setPenColor(kPen);
    // A line must not use the brush; the distinct colour would show up as a mismatch.
    r.setBrushColor(kBrush);
    r.moveTo(from.x(), from.y());
    r.lineTo(to.x(), to.y());
    const QSet<QPoint> pixels(drawn.begin(), drawn.end());
    const auto expected = [&](int x, int y) {
        return pixels.contains(QPoint(x, y)) ? kPen : kBackground;
    };
    const QString mismatch = firstMismatch(r, expected);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

void RasterTest::lineToContinuesFromLastEnd() {
    Raster r(500, 400);
    r.setPenColor(kPen);
    r.moveTo(0, 0);
    r.lineTo(10, 0);
    QCOMPARE(r.pixel(10, 0), kBackground); // the first line stops before its end
    r.lineTo(10, 5);                       // the next one starts there, inclusive
    QCOMPARE(r.pixel(10, 0), kPen);
    QCOMPARE(r.pixel(10, 4), kPen);
    QCOMPARE(r.pixel(10, 5), kBackground);
    r.moveTo(100, 100);
    r.lineTo(100, 100); // a zero-length line moves nothing and draws nothing
    QCOMPARE(r.pixel(100, 100), kBackground);
    // The start pixel is painted this time, which shows that the position was still (100, 100).
    r.lineTo(102, 100);
    QCOMPARE(r.pixel(100, 100), kPen);
    QCOMPARE(r.pixel(101, 100), kPen);
    QCOMPARE(r.pixel(102, 100), kBackground);
}

void RasterTest::pixelOutsideIsInvalid_data() {
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<bool>("inside");
    QTest::newRow("(-1, 0)") << QPoint(-1, 0) << false;
    QTest::newRow("(500, 0)") << QPoint(500, 0) << false;
    QTest::newRow("(0, 400)") << QPoint(0, 400) << false;
    QTest::newRow("(0, -1)") << QPoint(0, -1) << false;
    QTest::newRow("(510, 190)") << QPoint(510, 190) << false;
    QTest::newRow("(250, -10)") << QPoint(250, -10) << false;
    QTest::newRow("(499, 399) corner") << QPoint(499, 399) << true;
    QTest::newRow("(0, 0) corner") << QPoint(0, 0) << true;
}

void RasterTest::pixelOutsideIsInvalid() {
    QFETCH(QPoint, at);
    QFETCH(bool, inside);
    Raster r(500, 400);
    // Even with the whole raster painted white, an outside read must not look like white.
    r.setPenColor(clWhite);
    r.setBrushColor(clWhite);
    // The ring falls at -10 and at 509 and 409, off the raster, so the brush covers all that is
    // visible.
    r.rectangle(-10, -10, 510, 410);
    QCOMPARE(r.pixel(at.x(), at.y()), inside ? clWhite : clInvalid);
    // The marker lies above the 24-bit range, so a caller can tell it from a painted colour by
    // value.
    QVERIFY(clInvalid > 0xFFFFFFu); // no 24-bit colour equals it
}

void RasterTest::exactColoursSurvive_data() {
    QTest::addColumn<TColor>("color");
    // The cast gives the value the column's own type; Qt Test rejects a plain int in a column of
    // another type.
    QTest::newRow("0x010203") << TColor(0x010203);
    QTest::newRow("0xFEFDFC") << TColor(0xFEFDFC);
    QTest::newRow("black") << clBlack;
    QTest::newRow("white") << clWhite;
    // Red sits in the low byte and blue in the high one, the reverse of QRgb, so swapped channels
    // would turn one of these rows into the other.
    QTest::newRow("red low byte") << clRed;
    QTest::newRow("blue high byte") << clBlue;
    QTest::newRow("teal") << clTeal;
    QTest::newRow("silver") << clSilver;
    // A pixel format with fewer than eight bits per channel could not keep this apart from silver.
    QTest::newRow("one bit off silver") << TColor(0xC0C0C1);
}

void RasterTest::exactColoursSurvive() {
    QFETCH(TColor, color);
    Raster r(500, 400);
    r.setPenColor(color);
    // Flipping the lowest bit gives a brush one step from the pen, for example 0x010202 beside
    // 0x010203, and both must read back exactly.
    r.setBrushColor(color ^ 0x000001u);
    r.rectangle(100, 100, 103, 103);
    QCOMPARE(r.pixel(100, 100), color);
    QCOMPARE(r.pixel(101, 101), color ^ 0x000001u);
    r.moveTo(200, 200);
    // Lines get their own check, one pixel long, since the rectangle proves nothing about the
    // colour lineTo writes.
    r.lineTo(201, 200);
    QCOMPARE(r.pixel(200, 200), color);
}

QTEST_MAIN(RasterTest)
#include "test_raster.moc"

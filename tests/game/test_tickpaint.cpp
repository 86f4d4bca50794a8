// Checks that each tick's picture is in the window when the tick returns, with no repaint left
// for later, that the paint never overwrites the records panel or a closing box's picture, and
// that on a scaled screen the board shows the blocks Qt's unsmoothed drawing of it gives.
#include "common/gamefixture.h"
#include "common/qtry.h"
#include "support/label.h"
#include "support/rasterview.h"
#include "support/ticktimer.h"

#include <QBackingStore>
#include <QCheckBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTest>
#include <cmath>

namespace {

// The window's backing store, the picture the window system is given (offscreen: the screen).
const QImage* windowpicture(TForm1& f) {
    QBackingStore* store = f.backingStore();
    if (!store || !store->paintDevice() || store->paintDevice()->devType() != QInternal::Image)
        return nullptr;
    return static_cast<const QImage*>(store->paintDevice());
}

// The first board pixel whose colour in the window differs from the raster, skipping the pixels
// inside skip (board coordinates); empty when all match.
QString firstwindowmismatch(TForm1& f, const QRect& skip = QRect()) {
    const QImage* shown = windowpicture(f);
    if (!shown)
        return QStringLiteral("no raster backing store");
    const QPoint at = f.Image1->mapTo(&f, QPoint(0, 0));
    for (int y = 0; y < f.board.height(); ++y)
        for (int x = 0; x < f.board.width(); ++x) {
            if (skip.contains(x, y))
                continue;
            const QRgb seen = shown->pixel(at.x() + x, at.y() + y) & 0xFFFFFF;
            const QRgb want = toQColor(f.board.pixel(x, y)).rgb() & 0xFFFFFF;
            if (seen != want)
                return QStringLiteral("board pixel (%1, %2) shows %3, raster holds %4")
                    .arg(x)
                    .arg(y)
                    .arg(seen, 6, 16, QLatin1Char('0'))
                    .arg(want, 6, 16, QLatin1Char('0'));
        }
    return QString();
}

// On a scaled screen: the first device pixel of the board whose colour in the window differs
// from Qt's unsmoothed drawing of the whole raster at the window's scale; empty when all match.
QString firstscaledmismatch(TForm1& f) {
    const QImage* shown = windowpicture(f);
    if (!shown)
        return QStringLiteral("no raster backing store");
    const qreal ratio = shown->devicePixelRatio();
    QImage want(int(std::ceil(f.board.width() * ratio)), int(std::ceil(f.board.height() * ratio)),
                QImage::Format_RGB32);
    want.setDevicePixelRatio(ratio);
    {
        QPainter painter(&want);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(f.board.image().rect(), f.board.image(), f.board.image().rect());
    }
    const QPoint at = f.Image1->mapTo(&f, QPoint(0, 0)) * ratio;
    const int width = int(std::floor(f.board.width() * ratio));
    const int height = int(std::floor(f.board.height() * ratio));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const QRgb seen = shown->pixel(at.x() + x, at.y() + y) & 0xFFFFFF;
            const QRgb drawn = want.pixel(x, y) & 0xFFFFFF;
            if (seen != drawn)
                return QStringLiteral("device pixel (%1, %2) of the board shows %3, not %4")
                    .arg(x)
                    .arg(y)
                    .arg(seen, 6, 16, QLatin1Char('0'))
                    .arg(drawn, 6, 16, QLatin1Char('0'));
        }
    return QString();
}

void startgame(GameFixture& game) {
    TForm1& f = game.form();
    f.CheckBox1->setChecked(false);
    f.beginplay();
    f.startplay();
    f.Label10->setText(QStringLiteral("9999")); // no winner dialog
    QCoreApplication::processEvents();
}

} // namespace

class TickPaintTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        const QByteArray file = defaultrecordsfile();
        m_game = std::make_unique<GameFixture>(&file);
        m_game->create();
    }
    void cleanup() { m_game.reset(); }

    void tickPictureShownWhenTickReturns_data();
    void tickPictureShownWhenTickReturns();
    void changesOutsideATickArePaintedByTheEventLoop();
    void recordsPanelKeepsItsPixels();
    void gameEndingTickShownUnderItsBox();
    void scaledBoardShowsQtsBlocks_data();
    void scaledBoardShowsQtsBlocks();

private:
    std::unique_ptr<GameFixture> m_game;
};

void TickPaintTest::tickPictureShownWhenTickReturns_data() {
    QTest::addColumn<QList<QPoint>>("trail"); // oldest first, cells by column and row
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("ticks");
    QTest::newRow("a one-cell snake's first move") << QList<QPoint>{{12, 9}} << 6 << 1;
    QTest::newRow("a long snake moving down")
        << QList<QPoint>{{3, 3}, {4, 3}, {5, 3}, {5, 4}} << 2 << 5;
    QTest::newRow("a blocked tick at the wall (two lives)")
        << QList<QPoint>{{23, 0}, {24, 0}} << 6 << 1;
    QTest::newRow("cells at the board's corners") << QList<QPoint>{{0, 1}, {0, 0}} << 6 << 24;
}

// The tick runs with no event processed afterwards: what it painted must already be there.
void TickPaintTest::tickPictureShownWhenTickReturns() {
    QFETCH(QList<QPoint>, trail);
    QFETCH(int, direction);
    QFETCH(int, ticks);
    TForm1& f = m_game->form();
    startgame(*m_game);
    f.Label4->setText(QStringLiteral("2"));
    QList<QPoint> cells;
    for (const QPoint& c : trail)
        cells << QPoint(20 * c.x(), 20 * c.y());
    m_game->settrail(cells);
    for (const QPoint& c : cells) {
        f.setbrush(c == cells.back() ? clLime : clGreen);
        f.paintcell(c.x(), c.y());
    }
    QCoreApplication::processEvents();
    QCOMPARE(firstwindowmismatch(f), QString());

    f.direction = direction;
    for (int t = 0; t < ticks; ++t) {
        f.Timer1Timer();
        QVERIFY2(f.Timer1->enabled(), "the game must still run");
        const QString mismatch = firstwindowmismatch(f);
        QVERIFY2(mismatch.isEmpty(),
                 qPrintable(QStringLiteral("tick %1: %2").arg(t + 1).arg(mismatch)));
    }
}

void TickPaintTest::changesOutsideATickArePaintedByTheEventLoop() {
    TForm1& f = m_game->form();
    QCoreApplication::processEvents();
    f.setbrush(clBlue);
    f.paintcell(100, 100);
    TRY_COMPARE_WITH_TIMEOUT(firstwindowmismatch(f), QString(), 5000);
}

// The panel is drawn over the board; a tick whose cells lie under it leaves it as it was.
void TickPaintTest::recordsPanelKeepsItsPixels() {
    TForm1& f = m_game->form();
    startgame(*m_game);
    f.Memo2->show();
    QTest::qWait(50);
    const QImage* shown = windowpicture(f);
    QVERIFY(shown);
    const QRect panel = f.Memo2->geometry();
    const QImage before = shown->copy(panel);

    m_game->settrail({QPoint(200, 180)}); // under the panel
    f.direction = 6;
    f.Timer1Timer();
    QCOMPARE(f.board.pixel(230, 190), clLime);
    const QImage after = shown->copy(panel);
    for (int y = 0; y < panel.height(); ++y)
        for (int x = 0; x < panel.width(); ++x)
            QVERIFY2(after.pixel(x, y) == before.pixel(x, y),
                     qPrintable(QStringLiteral("panel pixel (%1, %2) changed from %3 to %4")
                                    .arg(x)
                                    .arg(y)
                                    .arg(before.pixel(x, y), 8, 16)
                                    .arg(after.pixel(x, y), 8, 16)));
    QCOMPARE(firstwindowmismatch(f, panel.translated(-f.Image1->mapTo(&f, QPoint(0, 0)))),
             QString());
}

// The box that ends a game opens over the tick's last picture.
void TickPaintTest::gameEndingTickShownUnderItsBox() {
    TForm1& f = m_game->form();
    startgame(*m_game);
    m_game->settrail({QPoint(460, 0), QPoint(480, 0)});
    f.setbrush(clGreen);
    f.paintcell(460, 0);
    f.setbrush(clLime);
    f.paintcell(480, 0);
    QCoreApplication::processEvents();
    f.direction = 6;
    QString whileShown = QStringLiteral("no box");
    m_game->answerer().act([&](QWidget* box) {
        whileShown = firstwindowmismatch(f);
        ModalAnswerer::pressButton(box, QStringLiteral("OK"));
    });
    f.Timer1Timer();
    QCOMPARE(whileShown, QString());
    QVERIFY(!f.Timer1->enabled());
    QCOMPARE(f.board.pixel(490, 10), clGreen);  // the old head, turned body
    QCOMPARE(f.board.pixel(470, 10), clSilver); // the tail, cleared
}

void TickPaintTest::scaledBoardShowsQtsBlocks_data() {
    QTest::addColumn<QString>("scale");
    for (const char* scale : {"1.25", "1.5", "1.75", "2", "3"})
        QTest::newRow(scale) << QString::fromLatin1(scale);
}

// A new board, a game's ticks and changes outside a tick (of any size, on any pixel), on a
// screen scaled by QT_SCALE_FACTOR. Qt reads that factor once, so each scale runs in a process
// of its own: this test program, asked for this one row.
void TickPaintTest::scaledBoardShowsQtsBlocks() {
    QFETCH(QString, scale);
    if (qEnvironmentVariable("QT_SCALE_FACTOR") != scale) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_SCALE_FACTOR"), scale);
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("scaledBoardShowsQtsBlocks:") + scale});
        QVERIFY(child.waitForFinished(120000));
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 child.readAll().constData());
        return;
    }
    TForm1& f = m_game->form();
    QVERIFY(windowpicture(f));
    QCOMPARE(windowpicture(f)->devicePixelRatio(), scale.toDouble());
    startgame(*m_game);
    QCOMPARE(firstscaledmismatch(f), QString());

    f.Label4->setText(QStringLiteral("2"));
    m_game->settrail({QPoint(0, 20), QPoint(0, 0)});
    f.setbrush(clLime);
    f.paintcell(0, 0);
    f.direction = 6;
    for (int t = 0; t < 30; ++t) {
        if (t == 24)
            f.direction = 2;
        f.Timer1Timer();
        const QString mismatch = firstscaledmismatch(f);
        QVERIFY2(mismatch.isEmpty(),
                 qPrintable(QStringLiteral("tick %1: %2").arg(t + 1).arg(mismatch)));
    }

    // Rectangles and lines that start and end between cells, and between device pixels.
    f.board.setBrushColor(clRed);
    f.board.rectangle(3, 5, 18, 9);
    f.board.rectangle(101, 1, 104, 399);
    f.board.moveTo(7, 393);
    f.board.lineTo(493, 11);
    TRY_COMPARE_WITH_TIMEOUT(firstscaledmismatch(f), QString(), 5000);
    f.beginplay();
    TRY_COMPARE_WITH_TIMEOUT(firstscaledmismatch(f), QString(), 5000);
}

QTEST_MAIN(TickPaintTest)
#include "test_tickpaint.moc"

// Tick cost: one game tick and the repaint of the cells it changed, for short and long snakes.
#include "benchkit.h"

#include "support/label.h"
#include "support/rasterview.h"
#include "support/spinedit.h"

#include <QApplication>
#include <QCheckBox>
#include <QPaintEvent>
#include <ctime>
#include <random>

namespace bench {
namespace {

// Counts the paint events the board view receives and the pixels they cover.
class PaintCounter : public QObject {
public:
    // The view is not owned and must outlive the counter, because the destructor calls it again to
    // take the filter off. In runCase the counter is declared after the game window and so is
    // destroyed before it.
    explicit PaintCounter(QWidget* view) : m_view(view) { view->installEventFilter(this); }
    ~PaintCounter() override { m_view->removeEventFilter(this); }

    long long paints = 0;
    long long pixels = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
            // The rectangles of a QRegion do not overlap, so the sum counts no pixel twice within
            // one event. Their bounding box would also count the untouched pixels between two
            // distant cells.
            for (const QRect& r : static_cast<QPaintEvent*>(event)->region())
                pixels += static_cast<long long>(r.width()) * r.height();
        }
        // Returning false passes the event on to the view; returning true would swallow the paint
        // that is being measured.
        return false;
    }

private:
    QWidget* m_view;
};

// The CPU time this thread has used, in µs: set against the wall time of a slow tick it tells
// whether the tick worked long or waited (the thread preempted, the virtual machine stalled).
double threadCpuMicroseconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) / 1e3;
}

constexpr int kWarmupTicks = 200;
constexpr int kTimedTicks = 10000;
// The loop's rectangle must leave at least this many of the 500 board cells free, since runCase
// indexes that far into the outside cells. A 20x20 loop leaves 100, a 10x10 loop 400.
constexpr int kPoisonAtStart = 50;

// The snake may be at most loopWidth x loopHeight cells long, and loopHeight must be even, or
// closedLoop does not end beside its start.
struct TickCase {
    int snake;     // cells
    int loopWidth; // the loop's rectangle, from the top-left cell
    int loopHeight;
    bool poison;
};

// Steers the snake round a closed loop by setting the direction before each call of the handler.
// The timer's own handler is called directly, so no tick waits for the event loop. Each case
// builds its own game window, so nothing carries over from the case before.
void runCase(Table& table, const TickCase& tc) {
    GameWindow game;
    TForm1& f = game.form();
    f.beginplay();
    f.CheckBox1->setChecked(tc.poison);
    f.Label4->setText(QStringLiteral("1000000"));
    f.Label2->setText(QStringLiteral("0"));
    f.movecount = 0;

    const QList<QPoint> loop = closedLoop(0, 0, tc.loopWidth, tc.loopHeight);
    const qsizetype length = loop.size();
    game.placeSnake(loop.mid(0, tc.snake));
    // placeSnake takes the tail first, so the head stands on the last cell placed. With 100 cells
    // on the 10x10 loop that is index 99, and the next cell wraps to index 0, where the tail is.
    qsizetype head = tc.snake - 1;

    if (tc.poison) {
        QList<QPoint> outside;
        for (int r = 0; r < 20; ++r)
            for (int c = 0; c < 25; ++c)
                if (c >= tc.loopWidth || r >= tc.loopHeight)
                    outside << QPoint(c, r);
        // The fixed seed gives the same poison cells on each run of the same build, so runs can be
        // compared.
        std::mt19937 rng(7);
        std::shuffle(outside.begin(), outside.end(), rng);
        for (int i = 0; i < kPoisonAtStart; ++i)
            game.paint(outside[i].x(), outside[i].y(), clRed);
    }
    // The repaints caused by the set-up are worked off here, before the counter is attached and
    // the first tick is timed.
    GameWindow::settle();

    PaintCounter counter(f.Image1);
    std::vector<double> all;
    std::vector<double> placing; // ticks on which the poison period came round
    std::vector<double> handler; // Timer1Timer alone
    std::vector<double> repaint; // processEvents alone
    std::vector<double> cpu;     // the thread's CPU time over the whole tick
    all.reserve(kTimedTicks);
    int cleared = 0;
    int fullFrom = -1;
    // Negative passes are the warm-up: i runs from -200 to 9999, which makes 10,200 ticks, of
    // which the last 10,000 are recorded.
    for (int i = -kWarmupTicks; i < kTimedTicks; ++i) {
        if (i == 0) {
            // The warm-up paints are dropped, because the averages below divide by the timed ticks
            // alone.
            counter.paints = 0;
            counter.pixels = 0;
        }
        const QPoint next = loop[(head + 1) % length];
        f.direction = directionTowards(loop[head], next);
        if (game.colour(next.x(), next.y()) == clRed) {
            // Poison that a short snake would run into is taken away first (not timed), so the
            // snake keeps its length and its lives.
            game.paint(next.x(), next.y(), clSilver);
            GameWindow::settle();
            ++cleared;
        }
        // The CPU clock is read outside the wall clock reads, so its span also holds the small
        // cost of those reads.
        const double c0 = threadCpuMicroseconds();
        const auto t0 = Clock::now();
        f.Timer1Timer();
        // This middle reading splits the tick into handler and repaint. The two parts add up to
        // the whole for each single tick, but their medians need not add up to the median of the
        // whole.
        const auto tm = Clock::now();
        QApplication::processEvents();
        const auto t1 = Clock::now();
        const double c1 = threadCpuMicroseconds();
        // The head moves on before the warm-up test, since the snake moves in those ticks too;
        // skipping it would put the steering out of step with the board.
        head = (head + 1) % length;
        if (i < 0)
            continue;
        const double us = microsecondsBetween(t0, t1);
        all.push_back(us);
        handler.push_back(microsecondsBetween(t0, tm));
        repaint.push_back(microsecondsBetween(tm, t1));
        cpu.push_back(c1 - c0);
        // A movecount of 0 after the tick marks the one on which the count started again.
        if (tc.poison && f.movecount == 0)
            placing.push_back(us);
        // The scan reads the whole board, so it stays outside the timed span and stops once a tick
        // is found. A board that filled up during the warm-up is reported as full from tick 0.
        if (tc.poison && fullFrom < 0 && game.cellsOf(clSilver) == 0)
            fullFrom = i;
    }

    // Checks that the snake ended where it was steered, at its old length and with its lives
    // untouched. The trail holds one entry plus two for each cell, so 100 cells give 201. One lime
    // head and 99 green cells must be on the board; a 1-cell snake has no green.
    const bool intact = f.headx == 20 * loop[head].x() && f.heady == 20 * loop[head].y() &&
                        f.ListBox1.count() == 1 + 2 * tc.snake &&
                        f.Label4->text() == QStringLiteral("1000000") &&
                        game.cellsOf(clLime) == 1 && game.cellsOf(clGreen) == tc.snake - 1;
    const QString name =
        QStringLiteral("tick+repaint, %1-cell snake, %2")
            .arg(tc.snake)
            .arg(tc.poison ? QStringLiteral("poison") : QStringLiteral("no poison"));
    table.row(name, summarize(all), QStringLiteral("µs"));
    if (tc.poison)
        table.row(QStringLiteral("  of which poison-placing ticks"), summarize(placing),
                  QStringLiteral("µs"));
    const Summary h = summarize(handler);
    const Summary p = summarize(repaint);
    const Summary c = summarize(cpu);
    QString note = QStringLiteral("%1: median Timer1Timer %2 + repaint %3 µs; thread CPU per tick "
                                  "median %4, worst %5 µs; loop %6x%7 cells, %8 board paints/tick, "
                                  "%9 px/tick")
                       .arg(name)
                       .arg(h.median, 0, 'f', 2)
                       .arg(p.median, 0, 'f', 2)
                       .arg(c.median, 0, 'f', 1)
                       .arg(c.worst, 0, 'f', 1)
                       .arg(tc.loopWidth)
                       .arg(tc.loopHeight)
                       .arg(static_cast<double>(counter.paints) / kTimedTicks, 0, 'f', 2)
                       .arg(static_cast<double>(counter.pixels) / kTimedTicks, 0, 'f', 0);
    if (tc.poison) {
        note += QStringLiteral(", red at end %1").arg(game.cellsOf(clRed));
        if (fullFrom >= 0)
            note += QStringLiteral(", no empty cell left from tick %1").arg(fullFrom);
        if (cleared > 0)
            note += QStringLiteral(", %1 poison cells cleared ahead of the head").arg(cleared);
    }
    if (!intact)
        note += QStringLiteral("  ** SNAKE NOT INTACT: figures invalid **");
    table.note(note);
}

} // namespace

void runTickBench() {
    Table table(QStringLiteral("1. Tick (Timer1Timer + processEvents repaint), offscreen"));
    const TickCase cases[] = {
        {1, 10, 10, false},  {1, 10, 10, true},    {100, 10, 10, false},
        {100, 10, 10, true}, {400, 20, 20, false}, {400, 20, 20, true},
    };
    for (const TickCase& tc : cases)
        runCase(table, tc);
    table.note(QStringLiteral("the snake follows a closed loop that it fills (100 and 400 cells), "
                              "so each tick the head enters the cell the tail leaves; the 1-cell "
                              "snake runs round a 10x10 loop"));
    table.note(QStringLiteral("lives set to 1000000, no food on the board (drawblue is not "
                              "exercised); poison: 50 red cells outside the loop at the start, "
                              "the game adds one every 5 moves until no empty cell is left"));
    table.note(QStringLiteral("200 untimed warm-up ticks first; goal: 400-cell median < 20 µs, "
                              "worst < 200 µs"));
    table.print();
}

} // namespace bench

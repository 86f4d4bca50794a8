// Board figures: the random empty-cell search on nearly full boards, and the full redraw.
#include "benchkit.h"

#include "support/rasterview.h"

#include <QApplication>
#include <random>

namespace bench {
namespace {

// Fills the board red but for `empty` silver cells at random places.
void leaveEmpty(GameWindow& game, int empty, std::mt19937& rng) {
    TForm1& f = game.form();
    f.beginplay();
    QList<QPoint> cells;
    for (int r = 0; r < 20; ++r)
        for (int c = 0; c < 25; ++c)
            cells << QPoint(c, r);
    std::shuffle(cells.begin(), cells.end(), rng);
    for (qsizetype i = empty; i < cells.size(); ++i)
        game.paint(cells[i].x(), cells[i].y(), clRed);
    GameWindow::settle();
}

} // namespace

// Times calls of the search one by one into a table row; right(found, x, y) tells whether an
// answer is the one the board allows.
template <typename Right>
void timeSearches(TForm1& f, Table& table, const QString& name, int calls, Right right) {
    std::vector<double> samples;
    samples.reserve(static_cast<std::size_t>(calls));
    int wrong = 0;
    for (int i = 0; i < calls; ++i) {
        int x = -1;
        int y = -1;
        const auto t0 = Clock::now();
        const bool found = f.randomemptycell(x, y);
        const auto t1 = Clock::now();
        samples.push_back(microsecondsBetween(t0, t1));
        if (!right(found, x, y))
            ++wrong;
    }
    table.row(name, summarize(samples), QStringLiteral("µs"));
    if (wrong > 0)
        table.note(QStringLiteral("%1: %2 WRONG ANSWERS").arg(name).arg(wrong));
}

void runSearchBench() {
    Table table(QStringLiteral("2. randomemptycell"));
    GameWindow game;
    TForm1& f = game.form();
    std::mt19937 rng(11);
    const struct {
        int empty;
        int calls;
    } cases[] = {{1, 20000}, {10, 20000}, {250, 20000}, {0, 20000}};
    for (const auto& c : cases) {
        leaveEmpty(game, c.empty, rng);
        const QString name = c.empty > 0 ? QStringLiteral("search, %1 silver cell%2 left")
                                               .arg(c.empty)
                                               .arg(c.empty == 1 ? QString() : QStringLiteral("s"))
                                         : QStringLiteral("search, full board (returns false)");
        timeSearches(f, table, name, c.calls, [&](bool found, int x, int y) {
            return found == (c.empty > 0) && (!found || f.probecell(x, y) == clSilver);
        });
    }
    {
        // The search also skips the snake's own cells: a 480-cell snake over columns 0 to 23,
        // the last column's upper half silver, its lower half red.
        f.beginplay();
        for (int r = 10; r < 20; ++r)
            game.paint(24, r, clRed);
        game.placeSnake(closedLoop(0, 0, 24, 20));
        GameWindow::settle();
        timeSearches(f, table, QStringLiteral("search, 10 silver cells, 480-cell snake"), 20000,
                     [](bool found, int x, int y) { return found && x == 480 && y < 200; });
    }
    table.note(QStringLiteral("each call timed alone; the board is left unchanged by the search; "
                              "goal: median < 50 µs with one silver cell left"));
    table.print();
}

void runRedrawBench() {
    Table table(QStringLiteral("4. beginplay (full board redraw)"));
    GameWindow game;
    TForm1& f = game.form();
    constexpr int kCalls = 3000;
    std::vector<double> raster;
    std::vector<double> shown;
    for (int i = 0; i < kCalls; ++i) {
        game.paint(i % 25, (i / 25) % 20, clRed); // something to clear
        GameWindow::settle();
        const auto t0 = Clock::now();
        f.beginplay();
        const auto t1 = Clock::now();
        raster.push_back(microsecondsBetween(t0, t1));
        GameWindow::settle();
    }
    for (int i = 0; i < kCalls; ++i) {
        game.paint(i % 25, (i / 25) % 20, clRed);
        GameWindow::settle();
        const auto t0 = Clock::now();
        f.beginplay();
        QApplication::processEvents();
        const auto t1 = Clock::now();
        shown.push_back(microsecondsBetween(t0, t1));
    }
    table.row(QStringLiteral("beginplay, raster only"), summarize(raster), QStringLiteral("µs"));
    table.row(QStringLiteral("beginplay + repaint of the board"), summarize(shown),
              QStringLiteral("µs"));
    table.note(QStringLiteral("goal: under 200 µs"));
    table.print();
}

} // namespace bench

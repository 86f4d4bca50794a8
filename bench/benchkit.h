// The benchmarks' small kit: a clock, sample statistics, the result table and a game window.
#pragma once

#include "app/tform1.h"

#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <chrono>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double microsecondsBetween(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::micro>(b - a).count();
}

// Order statistics of one set of samples (nearest-rank percentiles).
struct Summary {
    std::size_t count = 0;
    double median = 0;
    double p99 = 0;
    double worst = 0; // the largest sample
    double best = 0;  // the smallest sample
};
Summary summarize(std::vector<double> samples);

// The printed table: one row per measurement, then free-form notes.
class Table {
public:
    explicit Table(QString title) : m_title(std::move(title)) {}
    void row(const QString& name, const Summary& s, const QString& unit);
    // A row whose three figures are given as they are (for signed deviations).
    void row(const QString& name, std::size_t count, double median, double p99, double worst,
             const QString& unit);
    void note(const QString& text) { m_notes << text; }
    void print() const;

private:
    struct Row {
        QString name;
        std::size_t count;
        double median, p99, worst;
        QString unit;
    };
    QString m_title;
    QList<Row> m_rows;
    QStringList m_notes;
};

// One line on what was measured where: date, processor, core count, Qt and the platform.
void printMachine();

// The main window and the winner dialog, created in a private folder that holds the default
// records file (so no start-up question comes), shown on the current (offscreen) platform.
class GameWindow {
public:
    explicit GameWindow(quint32 seed = 20240611);
    ~GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    TForm1& form() { return *Form1; }
    QString folder() const { return m_dir.path(); }

    // Paints cell (column, row) in a colour; the brush is left as it was.
    void paint(int column, int row, TColor color);
    TColor colour(int column, int row) const;
    int cellsOf(TColor color) const;
    // Makes the snake the given cells (oldest first, head last): green body, lime head.
    void placeSnake(const QList<QPoint>& cells);
    // Hands every queued event (the repaints above included) to its receiver.
    static void settle();

private:
    QTemporaryDir m_dir;
    QString m_previousDir;
};

// A closed path through every cell of a rectangle of the board (columns column0 ..
// column0+width-1, rows row0 .. row0+height-1); height must be even and width at least 2.
// Consecutive cells, the last and the first included, are neighbours.
QList<QPoint> closedLoop(int column0, int row0, int width, int height);

// The direction code (6 right, 4 left, 8 up, 2 down) that takes a snake from cell a to its
// neighbour b.
int directionTowards(QPoint a, QPoint b);

// The benchmark sections.
void runTickBench();
void runSearchBench();
void runRecordsBench();
void runRedrawBench();
void runLoopBench();

} // namespace bench

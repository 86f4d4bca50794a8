// The benchmarks' kit: percentiles, the table printer, machine facts and the game window.
#include "benchkit.h"

#include "game/traillist.h"
#include "records/recordtable.h"
#include "records/tform2.h"
#include "support/cp1251.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace bench {

// The samples are taken by value because they are sorted here, so the caller's vector keeps its
// order. An empty set returns early with a count of 0, before front and back are touched.
Summary summarize(std::vector<double> samples) {
    Summary s;
    s.count = samples.size();
    if (samples.empty())
        return s;
    std::sort(samples.begin(), samples.end());
    // Takes the nearest rank, so each figure is a sample that was measured, with no averaging. For
    // 20 samples the median is the 10th, and p99 is ceil(19.8), the 20th, which is also the worst.
    // The clamp keeps the rank from 1 to the sample count.
    const auto rank = [&](double fraction) {
        const auto n = static_cast<double>(samples.size());
        const auto index = static_cast<std::size_t>(std::ceil(fraction * n));
        return samples[std::clamp<std::size_t>(index, 1, samples.size()) - 1];
    };
    s.median = rank(0.5);
    s.p99 = rank(0.99);
    s.worst = samples.back();
    s.best = samples.front();
    return s;
}

void Table::row(const QString& name, const Summary& s, const QString& unit) {
    row(name, s.count, s.median, s.p99, s.worst, unit);
}

// Takes ready figures for rows whose columns do not come from a single Summary, such as signed
// values with a p99 of their sizes.
void Table::row(const QString& name, std::size_t count, double median, double p99, double worst,
                const QString& unit) {
    m_rows.append(Row{name, count, median, p99, worst, unit});
}

namespace {
QString figure(double v) {
    const double a = std::fabs(v);
    // The size without its sign picks the decimals, so -12.3456 prints as -12.35 and 0.5 as 0.500.
    // The choice is made before rounding, so 9.9996 prints as 10.000.
    const int decimals = a >= 1000 ? 0 : a >= 100 ? 1 : a >= 10 ? 2 : 3;
    return QString::number(v, 'f', decimals);
}
} // namespace

void Table::print() const {
    // Starts at 4, the length of the heading "name". The width is passed negated below because
    // QString::arg aligns to the left for a negative width.
    qsizetype nameWidth = 4;
    for (const Row& r : m_rows)
        nameWidth = std::max(nameWidth, r.name.size());
    QString out = QStringLiteral("\n== ") + m_title + QStringLiteral(" ==\n");
    out += QStringLiteral("%1 %2 %3 %4 %5  %6\n")
               .arg(QStringLiteral("name"), -static_cast<int>(nameWidth))
               .arg(QStringLiteral("count"), 8)
               .arg(QStringLiteral("median"), 10)
               .arg(QStringLiteral("p99"), 10)
               .arg(QStringLiteral("worst"), 10)
               .arg(QStringLiteral("unit"));
    for (const Row& r : m_rows) {
        out += QStringLiteral("%1 %2 %3 %4 %5  %6\n")
                   .arg(r.name, -static_cast<int>(nameWidth))
                   .arg(QString::number(r.count), 8)
                   .arg(figure(r.median), 10)
                   .arg(figure(r.p99), 10)
                   .arg(figure(r.worst), 10)
                   .arg(r.unit);
    }
    for (const QString& n : m_notes)
        out += QStringLiteral("  - ") + n + QLatin1Char('\n');
    std::fputs(out.toUtf8().constData(), stdout);
    std::fflush(stdout);
}

// Needs the application object to exist already, since the platform name comes from it. Where the
// processor cannot be read, the line prints with the fallback text.
void printMachine() {
    QString cpu = QStringLiteral("unknown processor");
    QFile info(QStringLiteral("/proc/cpuinfo"));
    if (info.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : info.readAll().split('\n')) {
            if (line.startsWith("model name")) {
                cpu = QString::fromUtf8(line.mid(line.indexOf(':') + 1).trimmed());
                break;
            }
        }
    }
    const QString text =
        QStringLiteral("velmora_bench  %1  |  %2, %3 logical cores  |  %4  |  Qt %5, platform %6\n")
            .arg(QDateTime::currentDateTime().toString(Qt::ISODate), cpu)
            .arg(QThread::idealThreadCount())
            .arg(QSysInfo::prettyProductName(), QString::fromLatin1(qVersion()),
                 QGuiApplication::platformName());
    std::fputs(text.toUtf8().constData(), stdout);
}

GameWindow::GameWindow(quint32 seed) : m_previousDir(QDir::currentPath()) {
    // The records file is written in this folder before the forms are built, so it is in place for
    // them from the start.
    QDir::setCurrent(m_dir.path());
    QFile file(m_dir.filePath(recordsfilename()));
    if (file.open(QIODevice::WriteOnly)) {
        for (const QString& line : defaultrecordtable())
            file.write(encodeCp1251(line) + "\r\n");
    }
    file.close();
    Form1 = new TForm1;
    Form2 = new TForm2(Form1);
    Form1->show();
    settle();
    // Seeding comes last, so random numbers drawn while the window opens do not shift the sequence
    // a benchmark starts with.
    Form1->seedrandom(seed);
}

GameWindow::~GameWindow() {
    // Form2 was built on Form1, so it is deleted first. The old folder is restored in the body,
    // before the members are destroyed.
    delete Form2;
    Form2 = nullptr;
    delete Form1;
    Form1 = nullptr;
    QDir::setCurrent(m_previousDir);
}

// Takes board cells, not pixels: cell (12, 9) is painted at (240, 180). The brush colour is put
// back afterwards, so the game goes on with the one it had set.
void GameWindow::paint(int column, int row, TColor color) {
    const TColor brush = Form1->board.brushColor();
    Form1->setbrush(color);
    Form1->paintcell(20 * column, 20 * row);
    Form1->setbrush(brush);
}

TColor GameWindow::colour(int column, int row) const {
    return Form1->probecell(20 * column, 20 * row);
}

int GameWindow::cellsOf(TColor color) const {
    int n = 0;
    for (int r = 0; r < 20; ++r)
        for (int c = 0; c < 25; ++c)
            n += colour(c, r) == color ? 1 : 0;
    return n;
}

// Expects at least one cell, ordered from tail to head. Trail, colours and head position are set
// together because they must agree. Cells of an earlier snake are not cleared, and the direction
// is left to the caller.
void GameWindow::placeSnake(const QList<QPoint>& cells) {
    TForm1& f = *Form1;
    f.ListBox1.reset(20 * cells.front().x(), 20 * cells.front().y());
    for (qsizetype i = 1; i < cells.size(); ++i)
        f.ListBox1.append(20 * cells[i].x(), 20 * cells[i].y());
    for (qsizetype i = 0; i + 1 < cells.size(); ++i)
        paint(cells[i].x(), cells[i].y(), clGreen);
    paint(cells.back().x(), cells.back().y(), clLime);
    f.headx = 20 * cells.back().x();
    f.heady = 20 * cells.back().y();
}

void GameWindow::settle() {
    QCoreApplication::sendPostedEvents();
    QApplication::processEvents();
}

// The loop closes only for an even height and a width of at least 2. A 3x2 loop runs (0,0), (1,0),
// (2,0), (2,1), (1,1), (0,1), and the last cell touches the first. With an odd height the last row
// would end at the right edge, away from the first column.
QList<QPoint> closedLoop(int column0, int row0, int width, int height) {
    QList<QPoint> cells;
    // Along the top row, then back and forth over the other columns, then up the first column.
    for (int c = 0; c < width; ++c)
        cells << QPoint(column0 + c, row0);
    for (int r = 1; r < height; ++r) {
        if (r % 2 == 1) {
            for (int c = width - 1; c >= 1; --c)
                cells << QPoint(column0 + c, row0 + r);
        } else {
            for (int c = 1; c < width; ++c)
                cells << QPoint(column0 + c, row0 + r);
        }
    }
    for (int r = height - 1; r >= 1; --r)
        cells << QPoint(column0, row0 + r);
    return cells;
}

// The codes are 6 for right, 4 for left, 8 for up and 2 for down, with y growing downwards. The
// cells should be neighbours: x is compared first, so a diagonal pair gives a sideways step, and
// equal cells give 2.
int directionTowards(QPoint a, QPoint b) {
    if (b.x() > a.x())
        return 6;
    if (b.x() < a.x())
        return 4;
    if (b.y() < a.y())
        return 8;
    return 2;
}

} // namespace bench

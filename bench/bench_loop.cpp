// Tick steadiness in the running event loop, and the process CPU time of play at 20 ms.
#include "benchkit.h"

#include "support/label.h"
#include "support/ticktimer.h"

#include <QCheckBox>
#include <QEventLoop>
#include <QTimer>
#include <cmath>
#include <ctime>
#include <sys/resource.h>

namespace bench {
namespace {

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& tv) {
        return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Phase {
    std::vector<double> deviations; // ms from the previous tick, less the interval; late positive
    std::vector<double> lateness;   // ms after start + k intervals, for the k-th tick
    double wallSeconds = 0;
    double cpuSeconds = 0;
    bool finished = false;
};

// Plays ticks at the interval: the timer is restarted at it, the wrapper notes each tick's time,
// steers the snake one cell along the loop, then runs the game's own handler.
Phase play(TForm1& f, int intervalMs, int ticks, const QList<QPoint>& loop, qsizetype& head) {
    Phase phase;
    std::vector<Clock::time_point> stamps;
    stamps.reserve(static_cast<std::size_t>(ticks));
    QEventLoop events;
    const std::function<void()> original = f.Timer1->OnTimer;
    f.Timer1->OnTimer = [&] {
        stamps.push_back(Clock::now());
        const qsizetype next = (head + 1) % loop.size();
        f.direction = directionTowards(loop[head], loop[next]);
        original();
        head = next;
        if (stamps.size() == static_cast<std::size_t>(ticks)) {
            f.Timer1->setEnabled(false);
            events.quit();
        }
    };
    // A watchdog, should the game stop ticking.
    QTimer::singleShot(intervalMs * ticks * 2 + 5000, &events, [&] { events.quit(); });

    f.Timer1->setEnabled(false);
    f.Timer1->setInterval(intervalMs);
    const double cpu0 = cpuSeconds();
    const auto start = Clock::now();
    f.Timer1->setEnabled(true);
    events.exec();
    const auto end = Clock::now();
    phase.cpuSeconds = cpuSeconds() - cpu0;
    phase.wallSeconds = microsecondsBetween(start, end) / 1e6;
    f.Timer1->OnTimer = original;
    phase.finished = stamps.size() == static_cast<std::size_t>(ticks);

    Clock::time_point previous = start;
    for (std::size_t k = 0; k < stamps.size(); ++k) {
        const auto& t = stamps[k];
        phase.deviations.push_back(microsecondsBetween(previous, t) / 1000.0 - intervalMs);
        phase.lateness.push_back(microsecondsBetween(start, t) / 1000.0 -
                                 static_cast<double>(intervalMs) * static_cast<double>(k + 1));
        previous = t;
    }
    return phase;
}

// The same measure for a bare precise QTimer and for a plain sleep to absolute deadlines: what
// this machine gives any program, set beside what the game gets.
Phase controlQTimer(int intervalMs, int ticks) {
    Phase phase;
    std::vector<Clock::time_point> stamps;
    QEventLoop events;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &events, [&] {
        stamps.push_back(Clock::now());
        if (stamps.size() == static_cast<std::size_t>(ticks)) {
            timer.stop();
            events.quit();
        }
    });
    const auto start = Clock::now();
    timer.start(intervalMs);
    events.exec();
    Clock::time_point previous = start;
    for (std::size_t k = 0; k < stamps.size(); ++k) {
        phase.deviations.push_back(microsecondsBetween(previous, stamps[k]) / 1000.0 - intervalMs);
        phase.lateness.push_back(microsecondsBetween(start, stamps[k]) / 1000.0 -
                                 static_cast<double>(intervalMs) * static_cast<double>(k + 1));
        previous = stamps[k];
    }
    phase.finished = stamps.size() == static_cast<std::size_t>(ticks);
    return phase;
}

Phase controlSleep(int intervalMs, int ticks) {
    Phase phase;
    timespec due{};
    clock_gettime(CLOCK_MONOTONIC, &due);
    const auto start = Clock::now();
    Clock::time_point previous = start;
    for (int k = 0; k < ticks; ++k) {
        due.tv_nsec += static_cast<long>(intervalMs) * 1000000L;
        while (due.tv_nsec >= 1000000000L) {
            due.tv_nsec -= 1000000000L;
            ++due.tv_sec;
        }
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr);
        const auto now = Clock::now();
        phase.deviations.push_back(microsecondsBetween(previous, now) / 1000.0 - intervalMs);
        phase.lateness.push_back(microsecondsBetween(start, now) / 1000.0 -
                                 static_cast<double>(intervalMs) * (k + 1));
        previous = now;
    }
    phase.finished = true;
    return phase;
}

// A row of signed figures: the median, the 99th percentile of the size and the largest one
// with its sign; the note gives the earliest and the latest.
void signedRow(Table& table, const QString& name, const std::vector<double>& values,
               QString& note) {
    std::vector<double> magnitude;
    double earliest = values.empty() ? 0 : values.front();
    double latest = earliest;
    double worst = 0;
    for (double d : values) {
        magnitude.push_back(std::fabs(d));
        earliest = std::min(earliest, d);
        latest = std::max(latest, d);
        if (std::fabs(d) > std::fabs(worst))
            worst = d;
    }
    table.row(name, values.size(), summarize(values).median, summarize(magnitude).p99, worst,
              QStringLiteral("ms"));
    note += QStringLiteral("%1: earliest %2 ms, latest %3 ms. ")
                .arg(name.trimmed())
                .arg(earliest, 0, 'f', 3)
                .arg(latest, 0, 'f', 3);
}

void report(Table& table, const QString& name, const Phase& phase, bool withCpu = true) {
    QString note;
    signedRow(table, name + QStringLiteral(": gap - interval"), phase.deviations, note);
    signedRow(table, QStringLiteral("  same ticks: time - (start + k*interval)"), phase.lateness,
              note);
    if (!withCpu) {
        table.note(note.trimmed());
        return;
    }
    note += QStringLiteral("Process CPU %1 s over %2 s (%3 %)%4")
                .arg(phase.cpuSeconds, 0, 'f', 3)
                .arg(phase.wallSeconds, 0, 'f', 2)
                .arg(100.0 * phase.cpuSeconds / phase.wallSeconds, 0, 'f', 2)
                .arg(phase.finished ? QString()
                                    : QStringLiteral("  ** STOPPED EARLY: figures invalid **"));
    table.note(note);
}

} // namespace

void runLoopBench() {
    Table table(QStringLiteral("5. Tick steadiness in the event loop (deviation from interval)"));
    GameWindow game;
    TForm1& f = game.form();
    f.CheckBox1->setChecked(false);
    f.beginplay();
    f.startplay();
    // The food is taken away so the snake never eats (eating would change the interval), and
    // lives are raised so that nothing could end the game and open a box.
    for (int r = 0; r < 20; ++r)
        for (int c = 0; c < 25; ++c)
            if (game.colour(c, r) == clBlue)
                game.paint(c, r, clSilver);
    f.Label4->setText(QStringLiteral("1000000"));
    GameWindow::settle();

    // The 1-cell snake starts at cell (12, 9) and runs round a 10x10 loop that holds it.
    const QList<QPoint> loop = closedLoop(8, 4, 10, 10);
    qsizetype head = loop.indexOf(QPoint(f.headx / 20, f.heady / 20));

    const Phase fast = play(f, 20, 500, loop, head);
    const Phase slow = play(f, 600, 20, loop, head);
    report(table, QStringLiteral("20 ms x 500 ticks"), fast);
    report(table, QStringLiteral("600 ms x 20 ticks"), slow);
    report(table, QStringLiteral("control, bare QTimer 20 ms x 500"), controlQTimer(20, 500),
           false);
    report(table, QStringLiteral("control, clock_nanosleep 20 ms x 500"), controlSleep(20, 500),
           false);
    const bool alive = f.Label1->text() == QStringLiteral("Стоп") &&
                       f.Label4->text() == QStringLiteral("1000000") &&
                       f.headx == 20 * loop[head].x() && f.heady == 20 * loop[head].y();
    table.note(QStringLiteral("median: signed (late positive, early negative); p99: of the size; "
                              "worst: the one of largest size, with its sign"));
    table.note(
        QStringLiteral("a tick that comes late shortens the next gap: the timer keeps to its "
                       "schedule, which the second row of each pair shows"));
    table.note(QStringLiteral("CPU figure of play at 20 ms is for this process on the offscreen "
                              "platform (no X server drawing), from getrusage"));
    table.note(QStringLiteral("the two controls run no game: a precise QTimer alone, and a thread "
                              "sleeping to absolute deadlines; their figures are this machine's "
                              "own noise"));
    table.note(QStringLiteral("goal: p99 within 2 ms at 20 ms; never early by more than 2 ms at "
                              "600 ms"));
    if (!alive)
        table.note(QStringLiteral("** THE GAME DID NOT RUN AS STEERED: figures invalid **"));
    table.print();
    f.endgame();
}

} // namespace bench

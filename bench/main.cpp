// velmora_bench: runs the benchmark sections named on the command line (all by default).
#include "benchkit.h"

#include <QApplication>
#include <QStringList>
#include <cstdio>

// Checks every requested section name before the first section runs, so one unknown name ends the
// program with the usage text and exit code 2, nothing measured.
int main(int argc, char** argv) {
    // Qt picks its platform while QApplication is constructed, so this must come first; a
    // non-empty value from the caller wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));

    const struct {
        const char* name;
        void (*run)();
    } sections[] = {
        {"tick", bench::runTickBench},       {"search", bench::runSearchBench},
        {"records", bench::runRecordsBench}, {"redraw", bench::runRedrawBench},
        {"loop", bench::runLoopBench},
    };
    QStringList wanted = QApplication::arguments().mid(1);
    for (const QString& w : wanted) {
        bool known = false;
        for (const auto& s : sections)
            known = known || w == QLatin1String(s.name);
        if (!known) {
            std::fprintf(stderr,
                         "usage: velmora_bench [tick] [search] [records] [redraw] [loop]\n");
            return 2;
        }
    }
    bench::printMachine();
    // Sections run in table order, once each: "loop tick tick" runs tick, then loop.
    for (const auto& s : sections)
        if (wanted.isEmpty() || wanted.contains(QLatin1String(s.name)))
            s.run();
    return 0;
}

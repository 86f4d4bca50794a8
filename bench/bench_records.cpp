// Records file figures: loading and saving the 33-line table, and saving a 1 MiB file.
#include "benchkit.h"

#include "records/recordtable.h"
#include "support/textlist.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTemporaryDir>

namespace bench {
namespace {

// Only loadFromFile stands between the two clock reads, and each pass loads into a new TextList,
// so no pass meets lines left by the one before. The count of bad loads is added to wrong and
// never reset here, which lets the caller gather it over several files.
std::vector<double> timeLoads(const QString& path, int times, int expectedLines, int& wrong) {
    std::vector<double> samples;
    for (int i = 0; i < times; ++i) {
        TextList list;
        const auto t0 = Clock::now();
        list.loadFromFile(path);
        const auto t1 = Clock::now();
        samples.push_back(microsecondsBetween(t0, t1));
        if (list.count() != expectedLines)
            ++wrong;
    }
    return samples;
}

// The same list goes to the same path on each pass, and the caller has already saved to that path
// once, so even the first timed save replaces an existing file.
std::vector<double> timeSaves(const TextList& list, const QString& path, int times) {
    std::vector<double> samples;
    for (int i = 0; i < times; ++i) {
        const auto t0 = Clock::now();
        list.saveToFile(path);
        const auto t1 = Clock::now();
        samples.push_back(microsecondsBetween(t0, t1));
    }
    return samples;
}

} // namespace

void runRecordsBench() {
    Table table(QStringLiteral("3. Records file (TextList)"));
    QTemporaryDir dir;
    const QString small = dir.filePath(QStringLiteral("players.dat"));
    const QString large = dir.filePath(QStringLiteral("large.dat"));

    TextList table33;
    table33.Strings = defaultrecordtable();
    // This untimed save makes the file that the timed loads read, so it must come before them.
    table33.saveToFile(small);

    // 33 lines of 31,773 characters, Cyrillic and Latin mixed: 1,048,575 bytes with CR LF.
    TextList big;
    const QString pattern = QStringLiteral("Рекорд record 0123456789 неизвестен ");
    for (int i = 0; i < RecordTableLines; ++i) {
        QString line;
        while (line.size() < 31773)
            line += pattern;
        // The pattern has 36 characters, so the loop stops after 883 copies at 31,788 characters,
        // and the cut takes off the last 15.
        line.truncate(31773);
        big.Strings << line;
    }
    big.saveToFile(large);

    // Both load rows add to this one counter, so it is looked at only after the last of them.
    int wrong = 0;
    table.row(QStringLiteral("load players.dat (33 lines)"),
              summarize(timeLoads(small, 5000, RecordTableLines, wrong)), QStringLiteral("µs"));
    table.row(QStringLiteral("save players.dat (33 lines, fsync)"),
              summarize(timeSaves(table33, small, 300)), QStringLiteral("µs"));
    table.row(QStringLiteral("load 1 MiB file (33 long lines)"),
              summarize(timeLoads(large, 200, RecordTableLines, wrong)), QStringLiteral("µs"));
    table.row(QStringLiteral("save 1 MiB file (33 long lines, fsync)"),
              summarize(timeSaves(big, large, 50)), QStringLiteral("µs"));
    // The sizes are read after the timed saves, so they describe the files those saves left
    // behind.
    table.note(QStringLiteral("folder %1 on %2 (%3); file sizes %4 and %5 bytes")
                   .arg(dir.path(), QString::fromUtf8(QStorageInfo(dir.path()).device()),
                        QString::fromUtf8(QStorageInfo(dir.path()).fileSystemType()))
                   .arg(QFileInfo(small).size())
                   .arg(QFileInfo(large).size()));
    table.note(QStringLiteral("a save writes a temporary file, fsyncs it, renames it over the "
                              "old one and fsyncs the folder"));
    if (wrong > 0)
        table.note(QStringLiteral("%1 LOADS GAVE THE WRONG LINE COUNT").arg(wrong));
    table.print();
}

} // namespace bench

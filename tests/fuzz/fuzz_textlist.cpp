// Fuzzes the text lists: line splitting, the CR LF round trip and saving and loading a file.
#include "support/cp1251.h"
#include "support/textlist.h"
#include "support/toolkiterror.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

[[noreturn]] void mismatch(const char* what, const QByteArray& input) {
    std::fprintf(stderr, "fuzz_textlist: %s (input of %d bytes)\n", what,
                 static_cast<int>(input.size()));
    std::abort();
}

// The split written another way: every break turned into one LF, then cut at the LFs; the
// piece after a final break (or of an empty input) is no line. Each byte is one character in
// Windows-1251 and only the bytes CR and LF decode to CR and LF, so the pieces can be
// decoded one by one.
QStringList referenceLines(const QByteArray& bytes) {
    QByteArray text = bytes;
    text.replace("\r\n", "\n");
    text.replace('\r', '\n');
    QList<QByteArray> pieces = text.split('\n');
    if (pieces.back().isEmpty())
        pieces.removeLast();
    QStringList lines;
    for (const QByteArray& piece : pieces)
        lines << decodeCp1251(piece);
    return lines;
}

// True when the bytes are whole CR LF lines: every CR is followed by LF, every LF follows a
// CR, and the last bytes are CR LF (or there are no bytes).
bool isCrLfText(const QByteArray& bytes) {
    if (bytes.isEmpty())
        return true;
    if (!bytes.endsWith("\r\n"))
        return false;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n'))
            return false;
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r'))
            return false;
    }
    return true;
}

// The written form: each line's bytes, CR LF after each, and no break anywhere else.
bool isWrittenForm(const QByteArray& bytes, const QStringList& lines) {
    qsizetype expectedSize = 0;
    for (const QString& line : lines)
        expectedSize += line.size() + 2;
    return bytes.size() == expectedSize && bytes.count('\r') == lines.size() &&
           bytes.count('\n') == lines.size() && isCrLfText(bytes);
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

std::unique_ptr<QTemporaryDir> folder;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A memory-backed folder where there is one: every save syncs the file to disk.
    const QString base =
        QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    folder = std::make_unique<QTemporaryDir>(base + QStringLiteral("/velmora-fuzz-XXXXXX"));
    if (!folder->isValid()) {
        std::fprintf(stderr, "fuzz_textlist: no temporary folder\n");
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    const QString decoded = decodeCp1251(input);
    if (decoded.size() != input.size() || encodeCp1251(decoded) != input)
        mismatch("Windows-1251 does not round-trip the bytes", input);

    const QStringList lines = TextList::fromBytes(input);
    if (lines != referenceLines(input))
        mismatch("lines differ from the reference split", input);
    for (const QString& line : lines) {
        if (line.contains(QLatin1Char('\r')) || line.contains(QLatin1Char('\n')))
            mismatch("a line holds a break", input);
    }

    const QByteArray written = TextList::toBytes(lines);
    if (!isWrittenForm(written, lines))
        mismatch("written bytes are not the lines with CR LF", input);
    if (TextList::fromBytes(written) != lines)
        mismatch("written bytes read back as other lines", input);
    if (isCrLfText(input) && written != input)
        mismatch("CR LF text does not write back byte for byte", input);

    const QString path = folder->filePath(QStringLiteral("lines.txt"));
    try {
        TextList saved;
        saved.Strings = lines;
        saved.saveToFile(path);
        if (readAll(path) != written)
            mismatch("saved file differs from the written bytes", input);
        TextList loaded;
        loaded.Strings << QStringLiteral("stale");
        loaded.loadFromFile(path);
        if (loaded.Strings != lines)
            mismatch("loaded lines differ from the saved ones", input);
    } catch (const ToolkitError& error) {
        std::fprintf(stderr, "fuzz_textlist: %s\n", error.what());
        mismatch("saving or loading failed", input);
    }
    const QStringList entries =
        QDir(folder->path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (entries != QStringList{QStringLiteral("lines.txt")})
        mismatch("the save left other files in the folder", input);
    return 0;
}

// Checks the Windows-1251 tables, line splitting, and the text lists' file loading and saving.
#include "support/cp1251.h"
#include "support/textlist.h"
#include "support/toolkiterror.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

#include <QProcess>
#include <QStandardPaths>

#include <csignal>
#include <fcntl.h>
#include <linux/fs.h>
#include <memory>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// The message a ToolkitError carried out of action, or an empty text when nothing was thrown.
template <typename Action> QString errorOf(Action action) {
    // Only a ToolkitError is caught here; an exception of another type leaves the test function,
    // so it cannot pass for an expected failure. A ToolkitError with an empty message would look
    // like success, which is why the tests compare the whole expected text.
    try {
        action();
    } catch (const ToolkitError& error) {
        return error.message();
    }
    return QString();
}

QByteArray readBytes(const QString& path) {
    QFile file(path);
    // A file that cannot be opened gives a marker text and not an empty array, so a missing file
    // cannot compare equal to an empty one and the failed comparison shows the reason.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return file.readAll();
}

// Opening with WriteOnly cuts an existing file to nothing first. The flush belongs to the result:
// QFile buffers small writes, so without it an error from the system could go unnoticed until the
// file object closes.
bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

// Everything in a folder, hidden files included, so that a leftover temporary file shows.
QStringList folderEntries(const QString& path) {
    // The System filter adds FIFOs, sockets, devices and dangling links on Unix, which AllEntries
    // alone leaves out. QDir sorts by name by default, so lists taken before and after a save can
    // be compared directly.
    return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                QDir::NoDotAndDotDot);
}

// The mask 07777 drops the file type and keeps the permission, set-id and sticky bits. A failed
// stat gives 0, so compare the result only with modes that are not 0.
mode_t modeOf(const QString& path) {
    struct stat st = {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}

TextList listOf(const QStringList& lines) {
    TextList list;
    list.Strings = lines;
    return list;
}

struct stat statOf(const QString& path) {
    // Starting from zeros matters because the result of stat is not checked: for a path that
    // cannot be read st_mode stays 0, which S_ISFIFO and S_ISCHR both reject. stat follows links,
    // so a link gives the data of its target.
    struct stat st = {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st;
}

// Makes a folder take no new file while it lives, the file in it still writable: read-only
// bits for an ordinary user; for root, whom the bits do not stop, the folder's immutable flag
// (which keeps its entries but not the files' contents). ok() is false where neither works.
class LockedFolder {
public:
    // Check ok() before relying on the lock, as the constructor reports failure only there. An
    // ordinary user's way leaves m_fd at -1, and the destructor reads that as the sign to put the
    // mode bits back.
    explicit LockedFolder(const QString& path) : m_path(QFile::encodeName(path)) {
        if (::geteuid() != 0) {
            m_ok = ::chmod(m_path.constData(), 0555) == 0;
            return;
        }
        m_fd = ::open(m_path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        int flags = 0;
        // The descriptor may already be open when this returns. It stays in m_fd with ok() false,
        // and the destructor still closes it.
        if (m_fd < 0 || ::ioctl(m_fd, FS_IOC_GETFLAGS, &flags) != 0)
            return;
        // The flag is added to those just read, since FS_IOC_SETFLAGS sets the whole set and would
        // otherwise clear whatever other flags the folder has.
        flags |= FS_IMMUTABLE_FL;
        m_ok = ::ioctl(m_fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    // The lock has to end before the QTemporaryDir around it does, because entries of a locked
    // folder cannot be deleted. The tests therefore hold it in an inner block. The ordinary user's
    // way sets 0755 whatever the mode was before.
    ~LockedFolder() {
        if (m_fd >= 0) {
            int flags = 0;
            if (::ioctl(m_fd, FS_IOC_GETFLAGS, &flags) == 0) {
                flags &= ~FS_IMMUTABLE_FL;
                ::ioctl(m_fd, FS_IOC_SETFLAGS, &flags);
            }
            ::close(m_fd);
        } else {
            ::chmod(m_path.constData(), 0755);
        }
    }
    // A copy would close the same descriptor twice and unlock the folder while the first object
    // still counts on it.
    LockedFolder(const LockedFolder&) = delete;
    LockedFolder& operator=(const LockedFolder&) = delete;
    bool ok() const { return m_ok; }

private:
    QByteArray m_path;
    int m_fd = -1;
    bool m_ok = false;
};

// Runs a tool (setfacl, getfacl); false when it is missing or fails.
bool runTool(const QString& tool, const QStringList& args, QByteArray* out = nullptr) {
    // A missing tool is noticed before a process is started.
    if (QStandardPaths::findExecutable(tool).isEmpty())
        return false;
    QProcess process;
    process.start(tool, args);
    // waitForFinished is false both when the tool did not start and when it is still running after
    // 10 seconds. The exit status has to be checked as well as the code, because a crashed process
    // has no meaningful exit code.
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return false;
    if (out)
        *out = process.readAllStandardOutput();
    return true;
}

// What a save must keep of the file it writes over.
enum class Keep { Nothing, HardLink, Attribute, Acl, Owner };

// The same ten-letter word twice, as Unicode text and as its ten Windows-1251 bytes. The expected
// file contents are built from the bytes, so they do not depend on the encoder being tested.
const QString kUnknown = QStringLiteral("неизвестен");
const QByteArray kUnknownBytes("\xED\xE5\xE8\xE7\xE2\xE5\xF1\xF2\xE5\xED");

// Holds the file size limit low while it lives, with SIGXFSZ ignored so that the write that
// runs into it fails instead of killing the test.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        m_ok = ::getrlimit(RLIMIT_FSIZE, &m_old) == 0;
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = m_old;
        // Only the soft limit is lowered. The hard limit stays as it was, so the destructor may
        // raise the soft one again without privileges. The limit holds for the whole process, so
        // keep as little as possible inside this object's life.
        lowered.rlim_cur = bytes;
        m_ok = m_ok && ::setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    // A copy would restore the limit and the signal handler a second time, possibly in the middle
    // of another object's life.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool ok() const { return m_ok; }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
    bool m_ok = false;
};

} // namespace

// A slot whose name ends in _data fills a table, and the slot it is named after runs once for each
// row. The slots that touch files each build their own QTemporaryDir, so none depends on files
// left by another.
class TextListTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cp1251MatchesSystemCodec();
    void encodesKnownWord();
    void encodesOutsideCharacters_data();
    void encodesOutsideCharacters();
    void splitsLines_data();
    void splitsLines();
    void keepsNulBytes();
    void savesDefaultRecordTable();
    void roundTripsAllByteValues();
    void loadFailureKeepsList_data();
    void loadFailureKeepsList();
    void saveFailsWhereNoFileCanBeCreated_data();
    void saveFailsWhereNoFileCanBeCreated();
    void saveRefusesReadOnlyFile();
    void saveKeepsWhatTheFileCarries_data();
    void saveKeepsWhatTheFileCarries();
    void saveWritesInPlaceWhereFolderTakesNoFile();
    void failedWriteKeepsOldFile_data();
    void failedWriteKeepsOldFile();
    void saveKeepsExistingMode();
    void saveGivesNewFileUmaskMode();
    void saveThroughLinkReplacesLinkedFile();
};

void TextListTest::cp1251MatchesSystemCodec() {
    QStringDecoder system("windows-1251");
    // Qt's own converters cover few encodings; others such as this one depend on how Qt was built,
    // so a missing codec is no failure of the tables.
    if (!system.isValid())
        QSKIP("Qt has no windows-1251 codec here");
    QByteArray all;
    for (int b = 0; b < 256; ++b) {
        const QByteArray byte(1, static_cast<char>(b));
        const QString ours = decodeCp1251(byte);
        const QString theirs = system.decode(byte);
        // Bytes are decoded one at a time so that a wrong table entry is named in the message. The
        // isEmpty tests keep the message from indexing an empty string if a decoder returns
        // nothing.
        QVERIFY2(ours == theirs,
                 qPrintable(QStringLiteral("byte 0x%1: U+%2, codec says U+%3")
                                .arg(b, 2, 16, QLatin1Char('0'))
                                .arg(ours.isEmpty() ? 0 : ours[0].unicode(), 4, 16)
                                .arg(theirs.isEmpty() ? 0 : theirs[0].unicode(), 4, 16)));
        // Encoding the character back must give the same byte for all 256 values, which also
        // proves that no two bytes share a character.
        QCOMPARE(encodeCp1251(ours), byte);
        QVERIFY(fitsCp1251(ours));
        all += byte;
    }
    QCOMPARE(decodeCp1251(all).size(), 256);
    QCOMPARE(encodeCp1251(decodeCp1251(all)), all);
}

void TextListTest::encodesKnownWord() {
    QCOMPARE(encodeCp1251(kUnknown), kUnknownBytes);
    QCOMPARE(decodeCp1251(kUnknownBytes), kUnknown);
}

void TextListTest::encodesOutsideCharacters_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("fits");

    const QChar high(0xD83D);
    const QChar low(0xDE00);
    // The literal is split because a hex escape takes all hex digits that follow: "\x885" would be
    // read as one escape too large for a char and not as byte 0x88 and the digit 5.
    QTest::newRow("euro sign is in the page") << QStringLiteral("€5")
                                              << QByteArray("\x88"
                                                            "5")
                                              << true;
    // Windows-1251 assigns no character to 0x98. Mapping it to the control character U+0098 lets
    // this byte survive a load and a save like the others.
    QTest::newRow("U+0098 is byte 0x98") << QString(QChar(0x98)) << QByteArray("\x98") << true;
    QTest::newRow("Ukrainian letters") << QStringLiteral("Ґґ") << QByteArray("\xA5\xB4") << true;
    // A real question mark fits the page, so fitsCp1251 cannot be answered by looking for "?" in
    // the encoded bytes.
    QTest::newRow("question mark itself") << QStringLiteral("?") << QByteArray("?") << true;
    QTest::newRow("check mark") << QStringLiteral("a✓b") << QByteArray("a?b") << false;
    QTest::newRow("CJK ideograph") << QStringLiteral("日") << QByteArray("?") << false;
    QTest::newRow("Latin-1 letter not in the page")
        << QStringLiteral("é") << QByteArray("?") << false;
    // The emoji takes two UTF-16 units, yet a valid surrogate pair is one character and gives one
    // question mark. A half without its partner gives one of its own, as the next rows show.
    QTest::newRow("emoji is one question mark")
        << QStringLiteral("x😀y") << QByteArray("x?y") << false;
    QTest::newRow("two emoji") << QStringLiteral("😀😀") << QByteArray("??") << false;
    QTest::newRow("lone high surrogate")
        << QString(high) + QLatin1Char('a') << QByteArray("?a") << false;
    QTest::newRow("lone low surrogate")
        << QLatin1Char('a') + QString(low) << QByteArray("a?") << false;
    QTest::newRow("high surrogate at the end")
        << QStringLiteral("a") + high << QByteArray("a?") << false;
    // Three units give two question marks: the first high half is followed by another high half
    // and stands alone, then the second one pairs with the low half.
    QTest::newRow("two high surrogates then a low")
        << QString(high) + high + low << QByteArray("??") << false;
    QTest::newRow("low before high is two lone halves")
        << QString(low) + high << QByteArray("??") << false;
}

void TextListTest::encodesOutsideCharacters() {
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, fits);
    QCOMPARE(encodeCp1251(text), bytes);
    QCOMPARE(fitsCp1251(text), fits);
}

// The rows fix these rules: CR LF is one break, a lone CR or LF is one too, and a break ends a
// line and does not separate two. So "a\r\n" is one line, while a last line without a break still
// counts.
void TextListTest::splitsLines_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("empty") << QByteArray() << QStringList();
    QTest::newRow("one line without break") << QByteArray("abc") << QStringList{"abc"};
    QTest::newRow("one line with CR LF") << QByteArray("a\r\n") << QStringList{"a"};
    QTest::newRow("CR LF alone") << QByteArray("\r\n") << QStringList{""};
    QTest::newRow("empty line after CR LF") << QByteArray("a\r\n\r\n") << QStringList{"a", ""};
    QTest::newRow("lone LF") << QByteArray("a\nb") << QStringList{"a", "b"};
    QTest::newRow("lone CR") << QByteArray("a\rb") << QStringList{"a", "b"};
    QTest::newRow("CR at the end") << QByteArray("a\r") << QStringList{"a"};
    QTest::newRow("LF CR is two breaks") << QByteArray("a\n\rb") << QStringList{"a", "", "b"};
    // The first CR is not followed by LF and is a break by itself; the CR LF after it is the
    // second break, with an empty line between them.
    QTest::newRow("CR CR LF is two breaks") << QByteArray("a\r\r\nb") << QStringList{"a", "", "b"};
    QTest::newRow("LFs only") << QByteArray("\n\n") << QStringList{"", ""};
    QTest::newRow("mixed breaks") << QByteArray("1\r\n2\r3\n4") << QStringList{"1", "2", "3", "4"};
    QTest::newRow("Cyrillic bytes") << QByteArray("\xED\xE5\xF2\r\n0") << QStringList{"нет", "0"};
}

// Each row goes through fromBytes and again through a real file, so loadFromFile is held to the
// same splitting rules.
void TextListTest::splitsLines() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    QCOMPARE(TextList::fromBytes(bytes), lines);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("lines.txt"));
    QVERIFY(writeBytes(path, bytes));
    TextList list;
    list.loadFromFile(path);
    QCOMPARE(list.Strings, lines);
    QCOMPARE(list.count(), lines.size());
}

void TextListTest::keepsNulBytes() {
    // The length is given because the literal contains NULs; without it the array would end after
    // the "a". The 8 bytes are a, NUL, b, CR, LF, NUL, CR, LF, which make two lines.
    const QByteArray bytes("a\0b\r\n\0\r\n", 8);
    const QStringList lines{QStringLiteral("a") + QChar(0) + QStringLiteral("b"),
                            QString(QChar(0))};
    QCOMPARE(TextList::fromBytes(bytes), lines);
    QCOMPARE(TextList::toBytes(lines), bytes);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("nul.txt"));
    QVERIFY(writeBytes(path, bytes));
    TextList list;
    list.loadFromFile(path);
    QCOMPARE(list.Strings, lines);
    list.saveToFile(path);
    QCOMPARE(readBytes(path), bytes);
}

void TextListTest::savesDefaultRecordTable() {
    QStringList lines;
    QByteArray expected;
    // Each record is three lines: a name, a score and a third text. Ten numbered records and the
    // one after the loop make 33 lines.
    for (int k = 1; k <= 10; ++k) {
        lines << QString::number(k) << QStringLiteral("0") << kUnknown;
        expected += QByteArray::number(k) + "\r\n0\r\n" + kUnknownBytes + "\r\n";
    }
    lines << QStringLiteral("нет") << QStringLiteral("0") << kUnknown;
    expected += QByteArray("\xED\xE5\xF2\r\n0\r\n") + kUnknownBytes + "\r\n";
    QCOMPARE(lines.size(), 33);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("records.dat"));
    listOf(lines).saveToFile(path);
    const QByteArray saved = readBytes(path);
    // Records 1 to 9 take 18 bytes each: 1 + 2 for the number, 3 for "0" and its break, 10 + 2 for
    // the word. That is 162; record 10 takes 19 and the last one 20, together 201.
    QCOMPARE(saved.size(), 201);
    QCOMPARE(saved, expected);

    TextList loaded;
    loaded.loadFromFile(path);
    QCOMPARE(loaded.Strings, lines);
}

void TextListTest::roundTripsAllByteValues() {
    QByteArray bytes;
    for (int b = 0; b < 256; ++b) {
        // CR and LF are left out because they would split the line, so 254 of the 256 values
        // remain.
        if (b != '\r' && b != '\n')
            bytes += static_cast<char>(b);
    }
    bytes += "\r\n";
    // This second break directly after the first makes the empty middle line, so the file holds
    // three lines: the values rising, nothing, and the values falling.
    bytes += QByteArray("\r\n");
    for (int b = 255; b >= 0; --b) {
        if (b != '\r' && b != '\n')
            bytes += static_cast<char>(b);
    }
    bytes += "\r\n";

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString source = dir.filePath(QStringLiteral("source.bin"));
    const QString copy = dir.filePath(QStringLiteral("copy.bin"));
    QVERIFY(writeBytes(source, bytes));
    TextList list;
    list.loadFromFile(source);
    QCOMPARE(list.count(), 3);
    QCOMPARE(list.Strings[0].size(), 254);
    QCOMPARE(list.Strings[1], QString());
    list.saveToFile(copy);
    QCOMPARE(readBytes(copy), bytes);
    list.saveToFile(source);
    QCOMPARE(readBytes(source), bytes);
}

void TextListTest::loadFailureKeepsList_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("missing file") << "missing.txt";
    QTest::newRow("folder") << "folder";
    QTest::newRow("path through a regular file") << "plain.txt/inner.txt";
    // None of these is even opened for reading: a FIFO would wait for a writer, /dev/zero
    // would never end.
    QTest::newRow("FIFO nobody writes to") << "fifo";
    QTest::newRow("link to a FIFO") << "fifo-link";
    QTest::newRow("link to /dev/zero") << "zero-link";
    QTest::newRow("/dev/null") << "/dev/null";
    QTest::newRow("socket") << "socket";
    QTest::newRow("dangling link") << "dangling-link";
}

// Every row builds all the obstacles and then loads just one of them. A failed load must leave the
// list as it was, so nothing may be stored in Strings before the file is known to be readable.
void TextListTest::loadFailureKeepsList() {
    QFETCH(QString, name);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    QVERIFY(writeBytes(dir.filePath(QStringLiteral("plain.txt")), "x\r\n"));
    QVERIFY(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("fifo"))).constData(), 0644) ==
            0);
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("fifo")), dir.filePath("fifo-link")));
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), dir.filePath("zero-link")));
    // The target "gone" is not created anywhere, so the link itself exists but leads nowhere.
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("gone")), dir.filePath("dangling-link")));
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(sock >= 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray socketPath = QFile::encodeName(dir.filePath(QStringLiteral("socket")));
    // The strict comparison leaves room for the final NUL, which comes from the zeroed address.
    // With a very long temporary path the test stops here and does not write past sun_path.
    QVERIFY(socketPath.size() < qsizetype(sizeof(address.sun_path)));
    std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
    // Binding is what creates the socket's entry in the folder; without it the row would only test
    // a missing file.
    QVERIFY(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0);
    // A name that starts with a slash, such as /dev/null, is used as it stands; the others are
    // looked up in the temporary folder.
    const QString path = name.startsWith(QLatin1Char('/')) ? name : dir.filePath(name);

    TextList list = listOf({QStringLiteral("kept"), QStringLiteral("lines")});
    const QString error = errorOf([&] { list.loadFromFile(path); });
    ::close(sock);
    // The message names the path the caller gave, not the target of a link.
    QCOMPARE(error, QStringLiteral("Cannot open file ") + path);
    QCOMPARE(list.Strings, (QStringList{QStringLiteral("kept"), QStringLiteral("lines")}));
}

void TextListTest::saveFailsWhereNoFileCanBeCreated_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("missing folder") << "missing/out.txt";
    QTest::newRow("parent is a regular file") << "plain.txt/out.txt";
    QTest::newRow("target is a folder") << "folder";
    QTest::newRow("folder that takes no new file") << "locked/out.txt";
    // QSaveFile alone would put a regular file in the place of either.
    QTest::newRow("target is a FIFO") << "fifo";
    QTest::newRow("target links to /dev/null") << "null-link";
}

void TextListTest::saveFailsWhereNoFileCanBeCreated() {
    QFETCH(QString, name);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QDir root(dir.path());
    QVERIFY(root.mkdir(QStringLiteral("folder")));
    QVERIFY(root.mkdir(QStringLiteral("locked")));
    QVERIFY(writeBytes(dir.filePath(QStringLiteral("plain.txt")), "x\r\n"));
    const QString locked = dir.filePath(QStringLiteral("locked"));
    QVERIFY(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("fifo"))).constData(), 0644) ==
            0);
    QVERIFY(QFile::link(QStringLiteral("/dev/null"), dir.filePath(QStringLiteral("null-link"))));
    // Taken once all the obstacles exist, so that any entry found later beyond these was left
    // behind by the failed save.
    const QStringList before = folderEntries(dir.path());

    const QString path = dir.filePath(name);
    QString error;
    {
        LockedFolder lock(locked);
        // The lock is tried for each row, but only the row that saves into the locked folder
        // depends on it; the others go on without it.
        if (!lock.ok() && path.startsWith(locked))
            QSKIP("this file system cannot lock a folder");
        error = errorOf([&] { listOf({QStringLiteral("line")}).saveToFile(path); });
    }
    QCOMPARE(error, QStringLiteral("Cannot create file ") + path);
    QCOMPARE(folderEntries(dir.path()), before);
    QCOMPARE(folderEntries(dir.filePath(QStringLiteral("folder"))), QStringList());
    QCOMPARE(folderEntries(locked), QStringList());
    QCOMPARE(readBytes(dir.filePath(QStringLiteral("plain.txt"))), QByteArray("x\r\n"));
    QVERIFY(S_ISFIFO(statOf(dir.filePath(QStringLiteral("fifo"))).st_mode));
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("null-link"))).isSymLink());
    // The device itself must survive too: run by root, a save that followed the link and renamed a
    // file into place would turn /dev/null into a regular file.
    QVERIFY(S_ISCHR(statOf(QStringLiteral("/dev/null")).st_mode));
}

void TextListTest::saveRefusesReadOnlyFile() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("players.dat"));
    QVERIFY(writeBytes(path, "old\r\n"));
    // The folder stays writable, so a rename over the file would succeed despite these bits, and
    // root could even open it for writing. The save has to respect the missing write permission
    // itself.
    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0444) == 0);

    QCOMPARE(errorOf([&] { listOf({QStringLiteral("new")}).saveToFile(path); }),
             QStringLiteral("Cannot create file ") + path);
    QCOMPARE(readBytes(path), QByteArray("old\r\n"));
    QCOMPARE(modeOf(path), mode_t(0444));
    QCOMPARE(folderEntries(dir.path()), QStringList{QStringLiteral("players.dat")});
}

void TextListTest::saveKeepsWhatTheFileCarries_data() {
    QTest::addColumn<int>("keep");
    QTest::addColumn<bool>("inPlace"); // written in place, not replaced by a new file
    QTest::newRow("plain file: replaced by a new one") << int(Keep::Nothing) << false;
    QTest::newRow("second hard link") << int(Keep::HardLink) << true;
    QTest::newRow("extended attribute") << int(Keep::Attribute) << true;
    QTest::newRow("ACL") << int(Keep::Acl) << true;
    // Root can give the new file the old one's owner and group, so it is still replaced.
    QTest::newRow("another user's file, saved by root") << int(Keep::Owner) << false;
}

// Whatever the old file carries is still there after a save: links, attributes, ACL, owner.
void TextListTest::saveKeepsWhatTheFileCarries() {
    QFETCH(int, keep);
    QFETCH(bool, inPlace);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("players.dat"));
    const QString other = dir.filePath(QStringLiteral("other-link.dat"));
    const QByteArray file = QFile::encodeName(path);
    // The old text is longer than the new one, so a write in place that does not shorten the file
    // would leave a visible tail.
    QVERIFY(writeBytes(path, "a longer old text than the new one\r\n"));
    QVERIFY(::chmod(file.constData(), 0640) == 0);
    QByteArray aclBefore;
    switch (Keep(keep)) {
    case Keep::Nothing:
        break;
    case Keep::HardLink:
        QVERIFY(::link(file.constData(), QFile::encodeName(other).constData()) == 0);
        break;
    case Keep::Attribute:
        if (::setxattr(file.constData(), "user.velmora", "kept", 4, 0) != 0)
            QSKIP("this file system keeps no user attributes");
        break;
    case Keep::Acl:
        if (!runTool(QStringLiteral("setfacl"),
                     {QStringLiteral("-m"), QStringLiteral("u:65534:rw"), path}) ||
            !runTool(QStringLiteral("getfacl"), {QStringLiteral("-c"), path}, &aclBefore))
            QSKIP("setfacl does not work here (package acl)");
        // getfacl prints a user's name where the system knows one for the number, so either form
        // is accepted.
        QVERIFY(aclBefore.contains("user:65534:rw-") || aclBefore.contains("user:nobody:rw-"));
        break;
    case Keep::Owner:
        if (::geteuid() != 0)
            QSKIP("only root can give a file to another user");
        QVERIFY(::chown(file.constData(), 65534, 65534) == 0);
        break;
    }
    // Read only after the setup, which can change these values itself. With the ACL, for instance,
    // the group bits show the ACL's mask, so 0640 becomes 0660, and a second link raises st_nlink
    // to 2.
    const struct stat before = statOf(path);
    const QStringList entries = folderEntries(dir.path());

    listOf({QStringLiteral("new")}).saveToFile(path);

    QCOMPARE(readBytes(path), QByteArray("new\r\n"));
    const struct stat after = statOf(path);
    // The inode number tells the two ways apart: writing in place keeps it, while a new file that
    // exists beside the old one until it is renamed must have another.
    QCOMPARE(after.st_ino == before.st_ino, inPlace);
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(after.st_gid, before.st_gid);
    QCOMPARE(after.st_nlink, before.st_nlink);
    QCOMPARE(folderEntries(dir.path()), entries);
    if (Keep(keep) == Keep::HardLink)
        QCOMPARE(readBytes(other), QByteArray("new\r\n"));
    if (Keep(keep) == Keep::Attribute) {
        // The attribute is stored as 4 bytes without a NUL. The zeroed buffer of 8 supplies the
        // end that QByteArray(value) needs.
        char value[8] = {};
        QCOMPARE(::getxattr(file.constData(), "user.velmora", value, sizeof(value)), ssize_t(4));
        QCOMPARE(QByteArray(value), QByteArray("kept"));
    }
    if (Keep(keep) == Keep::Acl) {
        QByteArray aclAfter;
        QVERIFY(runTool(QStringLiteral("getfacl"), {QStringLiteral("-c"), path}, &aclAfter));
        QCOMPARE(aclAfter, aclBefore);
    }
}

// A folder that takes no new file, with a writable file in it: the file is written in place,
// longer or shorter than before, and nothing else appears in the folder.
void TextListTest::saveWritesInPlaceWhereFolderTakesNoFile() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("players.dat"));
    QVERIFY(writeBytes(path, "old\r\n"));
    const ino_t inode = statOf(path).st_ino;
    const QStringList longer{QStringLiteral("1"), QStringLiteral("0"), kUnknown};
    {
        // The file has to exist before the folder is locked, since it could not be created
        // afterwards.
        LockedFolder lock(dir.path());
        if (!lock.ok())
            QSKIP("this file system cannot lock a folder");
        // This refusal shows that the lock really works; otherwise the saves below could pass by
        // replacing the file.
        QCOMPARE(
            errorOf([&] { listOf({QStringLiteral("x")}).saveToFile(dir.filePath("new.dat")); }),
            QStringLiteral("Cannot create file ") + dir.filePath("new.dat"));
        // The file grows from 5 bytes to 18 and then shrinks to 3, so both a longer text and the
        // cutting off of the old tail are covered.
        listOf(longer).saveToFile(path);
        QCOMPARE(readBytes(path), TextList::toBytes(longer));
        listOf({QStringLiteral("z")}).saveToFile(path);
        QCOMPARE(readBytes(path), QByteArray("z\r\n"));
    }
    QCOMPARE(statOf(path).st_ino, inode);
    QCOMPARE(folderEntries(dir.path()), QStringList{QStringLiteral("players.dat")});
}

void TextListTest::failedWriteKeepsOldFile_data() {
    QTest::addColumn<int>("bytes");   // about how long the new text is
    QTest::addColumn<int>("limit");   // the file-size limit during the save
    QTest::addColumn<int>("keep");    // what the old file carries (Keep), deciding the way
    QTest::addColumn<bool>("locked"); // its folder takes no new file
    QTest::newRow("a mebibyte against 64 KiB") << 1000000 << 65536 << int(Keep::Nothing) << false;
    // A buffered QSaveFile would take this into its buffer and rename the short file into
    // place at commit(), reporting success.
    QTest::newRow("8,000 bytes against 4 KiB") << 8000 << 4096 << int(Keep::Nothing) << false;
    QTest::newRow("in place: folder takes no new file")
        << 8000 << 4096 << int(Keep::Nothing) << true;
    QTest::newRow("in place: a mebibyte, folder takes no new file")
        << 1000000 << 65536 << int(Keep::Nothing) << true;
    QTest::newRow("in place: hard link") << 8000 << 4096 << int(Keep::HardLink) << false;
}

void TextListTest::failedWriteKeepsOldFile() {
    QFETCH(int, bytes);
    QFETCH(int, limit);
    QFETCH(int, keep);
    QFETCH(bool, locked);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("players.dat"));
    const QByteArray old("1\r\n0\r\nold\r\n");
    QVERIFY(writeBytes(path, old));
    const QString other = dir.filePath(QStringLiteral("other-link.dat"));
    if (Keep(keep) == Keep::HardLink)
        QVERIFY(::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()) ==
                0);
    const QStringList entries = folderEntries(dir.path());

    // The text stops part of the way at the limit.
    QStringList big;
    // Each line is its index, a space and the word padded to 60, which is one byte per character,
    // and the 2 added is its break. For 8000 that means 10 lines of 64 bytes, 90 of 65 and 23 of
    // 66: 8008 bytes in 123 lines.
    for (qsizetype size = 0; size < bytes; size += big.back().size() + 2)
        big << QStringLiteral("%1 %2").arg(big.size()).arg(kUnknown, 60, QLatin1Char('.'));
    const TextList list = listOf(big);

    QString error;
    {
        // The pointer makes the lock optional. It is declared before the limit, so the limit is
        // lifted first and the folder unlocked after it.
        std::unique_ptr<LockedFolder> lock;
        if (locked) {
            lock = std::make_unique<LockedFolder>(dir.path());
            if (!lock->ok())
                QSKIP("this file system cannot lock a folder");
        }
        FileSizeLimit sizeLimit(static_cast<rlim_t>(limit));
        QVERIFY(sizeLimit.ok());
        error = errorOf([&] { list.saveToFile(path); });
    }
    // The file could be opened and only the writing failed, so this is not the "Cannot create
    // file" message.
    QCOMPARE(error, QStringLiteral("Stream write error"));
    // The old bytes must be back even in the rows that write into the file itself, where a
    // half-written text would otherwise stay. In the hard link row the other name must show them
    // as well.
    QCOMPARE(readBytes(path), old);
    QCOMPARE(folderEntries(dir.path()), entries);
    if (Keep(keep) == Keep::HardLink)
        QCOMPARE(readBytes(other), old);

    // With the limit gone the same save goes through.
    {
        std::unique_ptr<LockedFolder> lock;
        if (locked)
            lock = std::make_unique<LockedFolder>(dir.path());
        // Called without errorOf: an exception here would leave the function and fail the test.
        list.saveToFile(path);
    }
    QCOMPARE(readBytes(path), TextList::toBytes(big));
    QCOMPARE(folderEntries(dir.path()), entries);
}

void TextListTest::saveKeepsExistingMode() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("players.dat"));
    QVERIFY(writeBytes(path, "a much longer old content than the new one\r\n"));
    // 0600 is narrower than the 0644 a new file gets under umask 022, so a save that made a new
    // file without copying the mode would be noticed.
    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0600) == 0);

    listOf({QStringLiteral("new")}).saveToFile(path);
    QCOMPARE(readBytes(path), QByteArray("new\r\n"));
    QCOMPARE(modeOf(path), mode_t(0600));
    QCOMPARE(folderEntries(dir.path()), QStringList{QStringLiteral("players.dat")});
}

void TextListTest::saveGivesNewFileUmaskMode() {
    // The umask belongs to the whole process. It is fixed here so the result does not depend on
    // the user's settings, and put back before the comparisons, since a failing QCOMPARE returns
    // at once.
    const mode_t mask = ::umask(022);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("fresh.dat"));
    listOf({QStringLiteral("x")}).saveToFile(path);
    ::umask(mask);
    // The usual 0666 for new files without the umask's 022 gives 0644.
    QCOMPARE(modeOf(path), mode_t(0644));
    QCOMPARE(readBytes(path), QByteArray("x\r\n"));
}

void TextListTest::saveThroughLinkReplacesLinkedFile() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("data")));
    const QString real = dir.filePath(QStringLiteral("data/players.dat"));
    const QString link = dir.filePath(QStringLiteral("players.dat"));
    QVERIFY(writeBytes(real, "old\r\n"));
    QVERIFY(QFile::link(real, link));

    listOf({QStringLiteral("new")}).saveToFile(link);
    // Renaming a new file onto the link's own path would put a regular file in its place and leave
    // the real one old. The save has to work on the link's target, and the last check shows that
    // no temporary file stays beside it.
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(readBytes(real), QByteArray("new\r\n"));
    QCOMPARE(folderEntries(dir.filePath(QStringLiteral("data"))),
             QStringList{QStringLiteral("players.dat")});
}

// Starts the tests with a QCoreApplication only, so they run without a display.
QTEST_GUILESS_MAIN(TextListTest)
#include "test_textlist.moc"

// Faults around the records file during play: the game reports them, goes on, and loses no record.
#include "common/gamefixture.h"
#include "records/recordtable.h"
#include "records/tform2.h"
#include "support/label.h"
#include "support/ticktimer.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

const QString kCannotOpen = QStringLiteral("Cannot open file players.dat.");
const QString kRecordsOff = QStringLiteral("Запись рекордов не будет производиться");

// What stands at players.dat in place of a file.
enum class Kind { Fifo, ZeroLink, NullLink, Folder, DanglingLink };

// Puts it there, in the fixture's folder; false when that fails.
bool makekind(GameFixture& game, Kind kind) {
    const QString file = game.path(QStringLiteral("players.dat"));
    switch (kind) {
    case Kind::Fifo:
        return ::mkfifo(QFile::encodeName(file).constData(), 0644) == 0;
    case Kind::ZeroLink:
        return QFile::link(QStringLiteral("/dev/zero"), file);
    case Kind::NullLink:
        return QFile::link(QStringLiteral("/dev/null"), file);
    case Kind::Folder:
        return QDir(game.path({})).mkdir(QStringLiteral("players.dat"));
    case Kind::DanglingLink:
        return QFile::link(game.path(QStringLiteral("records.dat")), file);
    }
    return false;
}

// What is done to players.dat while a game runs.
enum class Fault { ReadOnly, Folder, Fifo, Deleted, Truncated, FullDisk };

// A table holding an earlier record without poison (lines 31 and 32).
QStringList earliertable() {
    QStringList t = defaultrecordtable();
    t[31] = QStringLiteral("42");
    t[32] = QStringLiteral("Прежний");
    return t;
}

// Writes at most limit bytes into any file for as long as it lives: a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t limit) {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit r = m_saved;
        r.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &r);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_saved{};
    void (*m_oldHandler)(int) = nullptr;
};

} // namespace

class FaultsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void faultWhileGameRuns_data();
    void faultWhileGameRuns();
    void oddFileContents_data();
    void oddFileContents();
    void notARegularFile_data();
    void notARegularFile();
    void startupFileTest_data();
    void startupFileTest();
};

void FaultsTest::faultWhileGameRuns_data() {
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("report"); // the error report at the first OK; empty: none
    QTest::newRow("file made read-only")
        << int(Fault::ReadOnly) << QStringLiteral("Cannot create file players.dat.");
    QTest::newRow("file replaced by a folder")
        << int(Fault::Folder) << QStringLiteral("Cannot create file players.dat.");
    QTest::newRow("file replaced by a FIFO")
        << int(Fault::Fifo) << QStringLiteral("Cannot create file players.dat.");
    QTest::newRow("file deleted") << int(Fault::Deleted) << QString();
    QTest::newRow("file truncated") << int(Fault::Truncated) << QString();
    QTest::newRow("disk full during the save")
        << int(Fault::FullDisk) << QStringLiteral("Stream write error.");
}

// A game with poison every 5 moves beats its record after the file was damaged: the earlier
// record (no poison) and the new one both end up in the file once the fault is gone.
void FaultsTest::faultWhileGameRuns() {
    QFETCH(int, fault);
    QFETCH(QString, report);
    const QByteArray before = recordsfile(earliertable());
    GameFixture game(&before);
    game.create();
    TForm1& f = game.form();
    const QString file = game.path(QStringLiteral("players.dat"));
    game.key(Qt::Key_Return);
    QCOMPARE(f.Label1->text(), QStringLiteral("Стоп"));

    switch (Fault(fault)) {
    case Fault::ReadOnly:
        QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup));
        break;
    case Fault::Folder:
        QVERIFY(QFile::remove(file));
        QVERIFY(QDir(game.path({})).mkdir(QStringLiteral("players.dat")));
        break;
    case Fault::Fifo:
        QVERIFY(QFile::remove(file));
        QVERIFY(::mkfifo(QFile::encodeName(file).constData(), 0644) == 0);
        break;
    case Fault::Deleted:
        QVERIFY(QFile::remove(file));
        break;
    case Fault::Truncated:
        QVERIFY(QFile::resize(file, 7));
        break;
    case Fault::FullDisk:
        break;
    }
    // Ticks go on whatever became of the file.
    for (int i = 0; i < 3; ++i)
        f.Timer1Timer();
    QCOMPARE(f.Label1->text(), QStringLiteral("Стоп"));

    QByteArray fileAtReport;
    bool dialogOpenAtReport = false;
    game.answerer().act([&](QWidget* box) {
        QCOMPARE(box, static_cast<QWidget*>(Form2));
        Form2->Edit1->setText(QStringLiteral("Новый"));
        {
            std::unique_ptr<FileSizeLimit> full;
            if (Fault(fault) == Fault::FullDisk)
                full = std::make_unique<FileSizeLimit>(100);
            Form2->Button1->click(); // a failure's report is answered meanwhile
        }
        if (Form2->isVisible()) {
            // The fault goes away, and OK is pressed again.
            if (Fault(fault) == Fault::ReadOnly)
                QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
            if (Fault(fault) == Fault::Folder)
                QDir(game.path({})).rmdir(QStringLiteral("players.dat"));
            if (Fault(fault) == Fault::Fifo)
                QFile::remove(file);
            Form2->Button1->click();
        }
    });
    game.answerer().act([&](QWidget* box) {
        dialogOpenAtReport = Form2->isVisible();
        QFile current(file);
        if (QFileInfo(file).isFile() && Fault(fault) != Fault::Fifo &&
            current.open(QIODevice::ReadOnly))
            fileAtReport = current.readAll();
        ModalAnswerer::pressButton(box, QStringLiteral("OK"));
    });
    f.Label2->setText(QStringLiteral("3"));
    game.key(Qt::Key_Escape);

    const auto& seen = game.answerer().seen();
    QCOMPARE(seen.size(), report.isEmpty() ? 1 : 2);
    if (!report.isEmpty()) {
        QCOMPARE(seen[1].text, report);
        QCOMPARE(seen[1].icon, int(QMessageBox::Critical));
        QVERIFY(dialogOpenAtReport);
        // The failed save left whatever was there whole.
        if (Fault(fault) != Fault::Folder && Fault(fault) != Fault::Fifo)
            QCOMPARE(fileAtReport, before);
    }
    QVERIFY(!Form2->isVisible());
    QCOMPARE(f.Label1->text(), QStringLiteral("Старт"));
    QStringList expected = earliertable();
    expected[13] = QStringLiteral("3");
    expected[14] = QStringLiteral("Новый");
    QCOMPARE(game.filelines(), expected);
    QCOMPARE(QDir(game.path({})).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("players.dat")});

    // The next game reads the new record back.
    game.key(Qt::Key_Return);
    QCOMPARE(f.Label10->text(), QStringLiteral("3"));
    QCOMPARE(f.Label7->text(), QStringLiteral("Новый"));
}

void FaultsTest::oddFileContents_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("expected"); // the file after a record of 1 without poison

    QByteArray lines;
    for (const QString& l : defaultrecordtable().mid(0, 31))
        lines += recordsfile({l});
    const QByteArray tail = "1\r\nVasya\r\n";

    QByteArray nul = lines;
    nul.replace("\xED\xE5\xE8\xE7\xE2\xE5\xF1\xF2\xE5\xED", QByteArray("na\0me", 5));
    QTest::newRow("NUL bytes in the names") << nul + "0\r\nx\r\n" << nul + tail;

    QByteArray lonecr = lines;
    lonecr.replace("\r\n", "\r");
    QTest::newRow("lone CRs end the lines") << lonecr + "0\rx\r" << lines + tail;

    QByteArray odd = lines;
    odd.replace("\xED\xE5\xE8\xE7\xE2\xE5\xF1\xF2\xE5\xED", "\x98\x81\xFF\x1A");
    QTest::newRow("bytes outside the code page's letters") << odd + "0\r\nx\r\n" << odd + tail;

    // A 10 MiB file: 33 lines and a long 34th that the game keeps.
    const QByteArray big(10 * 1024 * 1024, 'z');
    QTest::newRow("a 10 MiB file") << lines + "0\r\nx\r\n" + big + "\r\n"
                                   << lines + tail + big + "\r\n";
}

// Whatever bytes the file holds, a game reads it, a record is saved, and every other line is
// written back as it was.
void FaultsTest::oddFileContents() {
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, expected);
    GameFixture game(&bytes);
    game.create();
    TForm1& f = game.form();
    f.CheckBox1->setChecked(false);
    f.CheckBox1Click();
    game.key(Qt::Key_Return);
    QCOMPARE(f.Label10->text(), QStringLiteral("0"));
    game.answerer().act([](QWidget*) {
        Form2->Edit1->setText(QStringLiteral("Vasya"));
        Form2->Button1->click();
    });
    f.Label2->setText(QStringLiteral("1"));
    game.key(Qt::Key_Escape);
    QCOMPARE(game.answerer().seen().size(), 1);
    QCOMPARE(game.filebytes(), expected);
}

void FaultsTest::notARegularFile_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("byPanel"); // otherwise a game start
    QTest::newRow("FIFO, game start") << int(Kind::Fifo) << false;
    QTest::newRow("FIFO, records panel") << int(Kind::Fifo) << true;
    QTest::newRow("link to /dev/zero, game start") << int(Kind::ZeroLink) << false;
    QTest::newRow("link to /dev/zero, records panel") << int(Kind::ZeroLink) << true;
    QTest::newRow("link to /dev/null, game start") << int(Kind::NullLink) << false;
}

// Something that exists but is no regular file stands at players.dat from the start: it is
// never read (a FIFO would freeze the game, /dev/zero fill its memory); the load fails with
// the error report at once, as for a missing file.
void FaultsTest::notARegularFile() {
    QFETCH(int, kind);
    QFETCH(bool, byPanel);
    GameFixture game;
    QVERIFY(makekind(game, Kind(kind)));
    game.create(); // it exists: no question
    TForm1& f = game.form();
    QCOMPARE(game.answerer().seen().size(), 0);
    QVERIFY(f.Label11->isVisible());

    game.answerer().click(QStringLiteral("OK"));
    game.key(byPanel ? Qt::Key_H : Qt::Key_Return);
    const auto& seen = game.answerer().seen();
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen[0].icon, int(QMessageBox::Critical));
    QCOMPARE(seen[0].text, kCannotOpen);
    if (byPanel) {
        QVERIFY(!f.Memo2->isVisible());
        QCOMPARE(f.Label1->text(), QStringLiteral("Старт"));
    } else {
        // Set up but not running; Esc ends it as usual, with no record to beat.
        QCOMPARE(f.Label1->text(), QStringLiteral("Стоп"));
        QVERIFY(!f.Timer1->enabled());
        QCOMPARE(f.Label10->text(), QStringLiteral("0"));
        game.key(Qt::Key_Escape);
        QCOMPARE(f.Label1->text(), QStringLiteral("Старт"));
        QCOMPARE(seen.size(), 1);
    }
    QCOMPARE(f.Memo1.Strings, defaultrecordtable());
    struct stat st = {};
    QVERIFY(::lstat("players.dat", &st) == 0);
    QCOMPARE(S_ISFIFO(st.st_mode), Kind(kind) == Kind::Fifo);
    QCOMPARE(S_ISLNK(st.st_mode), Kind(kind) != Kind::Fifo);
}

void FaultsTest::startupFileTest_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("answer");  // the button pressed in the question; empty: none asked
    QTest::addColumn<QString>("message"); // the plain message after it; empty: none
    QTest::addColumn<bool>("recordsOn");
    const QString cannotCreate =
        QStringLiteral(
            "Не удается создать файл Players.dat для хранения информации о рекордах.\r\n") +
        kRecordsOff;
    QTest::newRow("folder, Yes: cannot be created")
        << int(Kind::Folder) << "&Yes" << cannotCreate << false;
    QTest::newRow("folder, No") << int(Kind::Folder) << "&No" << kRecordsOff << false;
    QTest::newRow("FIFO is a file: no question") << int(Kind::Fifo) << ""
                                                 << "" << true;
    // Yes creates the file the link points at.
    QTest::newRow("dangling link, Yes") << int(Kind::DanglingLink) << "&Yes"
                                        << "" << true;
}

// The start-up check asks whether the records file exists as the original toolkit's file test
// does: a folder of that name is no file, so the question is asked.
void FaultsTest::startupFileTest() {
    QFETCH(int, kind);
    QFETCH(QString, answer);
    QFETCH(QString, message);
    QFETCH(bool, recordsOn);
    GameFixture game;
    QVERIFY(makekind(game, Kind(kind)));
    if (!answer.isEmpty())
        game.answerer().click(answer);
    if (!message.isEmpty())
        game.answerer().click(QStringLiteral("OK"));
    game.create();
    TForm1& f = game.form();

    const auto& seen = game.answerer().seen();
    QCOMPARE(seen.size(), int(!answer.isEmpty()) + int(!message.isEmpty()));
    if (!answer.isEmpty()) {
        QCOMPARE(seen[0].title, QStringLiteral("Confirm"));
        QVERIFY(seen[0].text.startsWith(QStringLiteral("Внимание! Отсутствует файл Players.dat.")));
    }
    if (!message.isEmpty()) {
        QCOMPARE(seen.back().text, message);
        QCOMPARE(seen.back().icon, int(QMessageBox::NoIcon));
    }
    QCOMPARE(f.norecords, !recordsOn);
    QCOMPARE(f.Label11->isVisible(), recordsOn);
    if (!recordsOn) {
        QCOMPARE(f.Label10->text(), QStringLiteral("нет"));
        QCOMPARE(f.Label7->text(), QStringLiteral("нет"));
    }
    if (Kind(kind) == Kind::Folder)
        QVERIFY(QFileInfo(game.path(QStringLiteral("players.dat"))).isDir());
    if (Kind(kind) == Kind::DanglingLink) {
        QVERIFY(QFileInfo(game.path(QStringLiteral("players.dat"))).isSymLink());
        QCOMPARE(game.filebytes(), defaultrecordsfile());
    }
}

QTEST_MAIN(FaultsTest)
#include "test_faults.moc"

// Faults around the records file during play: the game reports them, goes on, and loses no record.
#include "common/gamefixture.h"
#include "records/recordtable.h"
#include "records/tform2.h"
#include "support/label.h"
#include "support/ticktimer.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <csignal>
#include <sys/resource.h>

namespace {

// What is done to players.dat while a game runs.
enum class Fault { ReadOnly, Folder, Deleted, Truncated, FullDisk };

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
};

void FaultsTest::faultWhileGameRuns_data() {
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("report"); // the error report at the first OK; empty: none
    QTest::newRow("file made read-only")
        << int(Fault::ReadOnly) << QStringLiteral("Cannot create file players.dat.");
    QTest::newRow("file replaced by a folder")
        << int(Fault::Folder) << QStringLiteral("Cannot create file players.dat.");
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
            Form2->Button1->click();
        }
    });
    game.answerer().act([&](QWidget* box) {
        dialogOpenAtReport = Form2->isVisible();
        QFile current(file);
        if (current.open(QIODevice::ReadOnly))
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
        if (Fault(fault) != Fault::Folder)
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

QTEST_MAIN(FaultsTest)
#include "test_faults.moc"

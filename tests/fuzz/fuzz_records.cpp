// Fuzzes the records file through the real main window: game start, game end, new record, save,
// with players.dat as a regular file, a link, a hard link, a sparse file, or no file at all.
#include "app/tform1.h"
#include "common/modalanswerer.h"
#include "records/recordtable.h"
#include "records/tform2.h"
#include "support/errorreport.h"
#include "support/intparse.h"
#include "support/label.h"
#include "support/spinedit.h"
#include "support/textlist.h"
#include "support/ticktimer.h"
#include "support/toolkiterror.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kFile = QStringLiteral("players.dat");

[[noreturn]] void mismatch(const char* what, const QString& detail = QString()) {
    std::fprintf(stderr, "fuzz_records: %s %s\n", what, detail.toUtf8().constData());
    std::abort();
}

// What the player types in the winner dialog and how the name must be stored; an empty
// typed text with keep set leaves the dialog's text (the old holder) as it was.
struct NameCase {
    QString typed;
    QString stored;
    bool keep = false;
};

const NameCase& nameCase(std::uint32_t pick) {
    static const NameCase cases[] = {
        {QString(), QString(), true},
        {QStringLiteral("Игрок"), QStringLiteral("Игрок")},
        {QStringLiteral("a\nb"), QStringLiteral("a b")},
        {QStringLiteral("line\r\nbreak"), QStringLiteral("line  break")},
        {QStringLiteral("x\u2028y\u2029z"), QStringLiteral("x y z")},
        {QStringLiteral("smile \U0001F600"), QStringLiteral("smile ")},
        {QStringLiteral("日本語"), QString()},
        {QStringLiteral("café"), QStringLiteral("caf")},
        {QStringLiteral("€ №5"), QStringLiteral("€ №5")},
        {QString(), QString()},
    };
    return cases[pick % std::size(cases)];
}

// What the boxes that opened during one game end showed and how they were answered.
struct Boxes {
    int winnerDialogs = 0;
    QStringList messages; // text of each message box
    QList<int> icons;
    const NameCase* name = nullptr;
    bool saveFailed = false;  // a report came while the winner dialog was open
    bool clickQueued = false; // the dialog's OK is about to be clicked
};

struct Session {
    QTemporaryDir folder;
    std::unique_ptr<QApplication> app;
    QTimer answerer;
    Boxes boxes;

    explicit Session(const QString& base) : folder(base + QStringLiteral("/velmora-fuzz-XXXXXX")) {}
};

Session* session = nullptr;

// Answers whatever modal box is open: the winner dialog gets the name and its OK button;
// a message box its first button.
void answerBox() {
    QWidget* box = QApplication::activeModalWidget();
    if (!box || !box->isVisible())
        return;
    Boxes& boxes = session->boxes;
    if (box == Form2) {
        // After a failed save the dialog is still open: closed as a cancel, not tried again.
        if (boxes.saveFailed) {
            Form2->reject();
            return;
        }
        if (boxes.clickQueued)
            return;
        ++boxes.winnerDialogs;
        if (!boxes.name->keep)
            Form2->Edit1->setText(boxes.name->typed);
        // Clicked from an event of its own, so that this answerer still runs while a report
        // of a failed save is open (a timer does not fire inside its own slot).
        boxes.clickQueued = true;
        QTimer::singleShot(0, Form2, [] {
            Form2->Button1->click();
            session->boxes.clickQueued = false;
        });
    } else if (auto* message = qobject_cast<QMessageBox*>(box)) {
        boxes.messages << shownText(message);
        boxes.icons << message->icon();
        boxes.saveFailed = boxes.saveFailed || Form2->isVisible();
        message->buttons().front()->click();
    } else {
        mismatch("an unknown modal box opened:", box->windowTitle());
    }
}

std::uint32_t hashOf(const std::uint8_t* data, std::size_t size) {
    std::uint32_t h = 2166136261u;
    for (std::size_t i = 0; i < size; ++i)
        h = (h ^ data[i]) * 16777619u;
    return h;
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        mismatch("cannot write the records file");
}

// What stands at players.dat for one input. The regular kinds play a whole game and save;
// the others are never read nor replaced.
enum class Kind {
    Regular,
    LinkToFile, // a symbolic link to records-target.dat: the target is read and written
    HardLink,   // a second name, other-link.dat: written in place, both names see the save
    Sparse,     // the input followed by a hole up to 1 MiB: NUL bytes the game keeps
    ReadOnly,   // mode 0444: read, but a save is refused
    Fifo,       // neither read (it would block) nor replaced
    LinkToNull, // a link to /dev/null: a device, neither read nor replaced
    Folder,     // neither read nor replaced
};

Kind kindOf(std::uint32_t h) {
    // Most inputs play on a regular file; the rest is spread over the odd kinds.
    const std::uint32_t pick = (h >> 24) % 16u;
    return pick < 9 ? Kind::Regular : Kind(pick - 8);
}

const QString kTarget = QStringLiteral("records-target.dat");
const QString kOther = QStringLiteral("other-link.dat");

void clearFolder() {
    for (const QString& name : {kFile, kTarget, kOther}) {
        const QByteArray path = QFile::encodeName(name);
        struct stat st = {};
        if (::lstat(path.constData(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode) ? ::rmdir(path.constData()) != 0 : ::unlink(path.constData()) != 0)
            mismatch("cannot clear the folder of", name);
    }
}

// Puts the input at players.dat in the given kind; returns the bytes a read must give.
QByteArray makeKind(Kind kind, const QByteArray& input) {
    clearFolder();
    const QByteArray file = QFile::encodeName(kFile);
    switch (kind) {
    case Kind::Regular:
    case Kind::ReadOnly:
        writeAll(kFile, input);
        if (kind == Kind::ReadOnly && ::chmod(file.constData(), 0444) != 0)
            mismatch("cannot make the file read-only");
        return input;
    case Kind::LinkToFile:
        writeAll(kTarget, input);
        if (!QFile::link(kTarget, kFile))
            mismatch("cannot link the file");
        return input;
    case Kind::HardLink:
        writeAll(kFile, input);
        if (::link(file.constData(), QFile::encodeName(kOther).constData()) != 0)
            mismatch("cannot make a hard link");
        return input;
    case Kind::Sparse: {
        writeAll(kFile, input);
        const qsizetype size = input.size() + (1 << 20);
        if (!QFile::resize(kFile, size))
            mismatch("cannot grow the file");
        return input + QByteArray(size - input.size(), '\0');
    }
    case Kind::Fifo:
        if (::mkfifo(file.constData(), 0644) != 0)
            mismatch("cannot make a FIFO");
        return {};
    case Kind::LinkToNull:
        if (!QFile::link(QStringLiteral("/dev/null"), kFile))
            mismatch("cannot link to /dev/null");
        return {};
    case Kind::Folder:
        if (!QDir().mkdir(kFile))
            mismatch("cannot make the folder");
        return {};
    }
    return {};
}

// The kind is still there, untouched by the game.
void checkKindKept(Kind kind) {
    struct stat st = {};
    const bool present = ::lstat(QFile::encodeName(kFile).constData(), &st) == 0;
    const bool same = present && ((kind == Kind::Fifo && S_ISFIFO(st.st_mode)) ||
                                  (kind == Kind::LinkToNull && S_ISLNK(st.st_mode)) ||
                                  (kind == Kind::Folder && S_ISDIR(st.st_mode)));
    if (!same)
        mismatch("players.dat changed its kind");
}

// A game start and a save where players.dat is no regular file: the start stops at its error
// report, and a save is refused; nothing there changes.
void runOddKind(Kind kind) {
    Form1->beginplay();
    session->boxes = Boxes();
    session->answerer.start();
    guarded([] { Form1->startplay(); });
    session->answerer.stop();
    const Boxes& boxes = session->boxes;
    if (boxes.messages != QStringList{QStringLiteral("Cannot open file players.dat.")} ||
        Form1->Timer1->enabled() || Form1->Label1->text() != QStringLiteral("Стоп"))
        mismatch("a game start on an odd file did not stop at its report");
    checkKindKept(kind);
    QString error;
    try {
        Form1->storenewrecord(QStringLiteral("x"));
    } catch (const ToolkitError& e) {
        error = e.message();
    }
    if (error != QStringLiteral("Cannot create file players.dat"))
        mismatch("a save over an odd file was not refused:", error);
    checkKindKept(kind);
    Form1->endgame();
}

std::optional<int> parsed(const QString& text) {
    try {
        return StrToInt(text);
    } catch (const ToolkitError&) {
        return std::nullopt;
    }
}

} // namespace

// What fontconfig keeps for the life of the process once Qt has loaded the fonts is not the
// game's; the leak check (after runs and at the end) leaves it out.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int*, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QString base =
        QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    session = new Session(base);
    if (!session->folder.isValid())
        mismatch("no temporary folder");
    // Only the program name: the fuzzer's own options are not for Qt.
    static int qtArgc = 1;
    static char* qtArgv[] = {(*argv)[0], nullptr};
    session->app = std::make_unique<QApplication>(qtArgc, qtArgv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    session->answerer.setInterval(0);
    QObject::connect(&session->answerer, &QTimer::timeout, &answerBox);
    // The windows stay until the process ends; only the folder is cleared away.
    std::atexit([] { session->folder.remove(); });
    return 0;
}

namespace {

void runInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // The poison setting, the name and the file's kind come from the input, so every record
    // and every kind gets its turn.
    const std::uint32_t h = hashOf(data, size);
    const Kind kind = kindOf(h);
    const QByteArray stored = makeKind(kind, input);
    if (kind == Kind::Fifo || kind == Kind::LinkToNull || kind == Kind::Folder) {
        runOddKind(kind);
        return;
    }
    const QString written = kind == Kind::LinkToFile ? kTarget : kFile;
    const int setting = static_cast<int>(h % 11u); // 0 .. 9: poison every 1 .. 10 ticks
    const bool poison = setting < 10;
    Form1->CheckBox1->setChecked(poison);
    if (poison)
        Form1->SpinEdit1->setValue(setting + 1);
    const int scoreLine = poison ? 3 * (setting + 1) - 2 : 31;

    Form1->beginplay();
    try {
        Form1->startplay();
    } catch (const ToolkitError& error) {
        mismatch("the game did not start:", error.message());
    }
    if (!Form1->Timer1->enabled() || Form1->Label1->text() != QStringLiteral("Стоп"))
        mismatch("the game is not running after its start");
    Form1->Timer1->setEnabled(false);
    if (Form1->currentscoreline() != scoreLine)
        mismatch("the game reads another record line:", QString::number(scoreLine));

    // What the table holds once the file is read, and what the labels must show of it.
    const QStringList fileLines = TextList::fromBytes(stored);
    if (Form1->Memo1.Strings != fileLines)
        mismatch("the record table is not the file's lines");
    const QString recordScore = fileLines.value(scoreLine);
    const QString recordHolder = fileLines.value(scoreLine + 1);
    if (Form1->Label10->text() != recordScore || Form1->Label7->text() != recordHolder)
        mismatch("the labels do not show the current record");

    // A score one above a record that reads as a number beats it; a record that does not
    // read stops the game's end with the error report.
    const std::optional<int> record = parsed(recordScore);
    const bool beatable = record && *record < INT_MAX;
    Form1->Label2->setText(IntToStr(beatable ? *record + 1 : INT_MAX));

    session->boxes = Boxes();
    session->boxes.name = &nameCase(h / 11u);
    session->answerer.start();
    guarded([] { Form1->endgame(); });
    session->answerer.stop();
    const Boxes& boxes = session->boxes;

    if (Form1->Timer1->enabled() || Form1->Label1->text() != QStringLiteral("Старт"))
        mismatch("the game did not end");
    const QByteArray after = readAll(written);
    const QStringList entries =
        QDir().entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        if (entry != kFile && entry != kTarget && entry != kOther)
            mismatch("a file was left beside the records file:", entry);
    }
    if (kind == Kind::LinkToFile && !QFileInfo(kFile).isSymLink())
        mismatch("the link was replaced by a file");
    if (kind == Kind::HardLink && readAll(kOther) != after)
        mismatch("the other hard link does not show the save");
    if (!record) {
        // A rejected text longer than a screen can show is shown cut, with the rule whole.
        const QString rule =
            QStringLiteral("'") + recordScore + QStringLiteral("' is not a valid integer value");
        const QString expected = errorReportText(shortenedErrorText(rule, errorReportLimit(rule)));
        if (boxes.winnerDialogs != 0 || boxes.messages != QStringList{expected} ||
            boxes.icons.front() != QMessageBox::Critical)
            mismatch("an unreadable record did not give its error report:", recordScore);
        if (after != stored)
            mismatch("the file changed without a new record");
        return;
    }
    if (!beatable) {
        if (boxes.winnerDialogs != 0 || !boxes.messages.isEmpty())
            mismatch("a box opened for a record that cannot be beaten");
        if (after != stored)
            mismatch("the file changed without a new record");
        return;
    }
    if (kind == Kind::ReadOnly) {
        // The save is refused over the open dialog, whose OK is pressed once more with the
        // same result; the answerer then closes the dialog as a cancel.
        if (boxes.winnerDialogs != 1 || boxes.messages.isEmpty() ||
            boxes.messages.front() != QStringLiteral("Cannot create file players.dat."))
            mismatch("a save over a read-only file was not refused");
        if (after != stored)
            mismatch("the read-only file changed");
        return;
    }
    if (boxes.winnerDialogs != 1 || !boxes.messages.isEmpty())
        mismatch("the new record did not open the winner dialog alone:",
                 boxes.messages.join(QLatin1Char('|')));

    // The table as it must be saved: the file's lines completed from the default table as far
    // as the current record's lines, the new score and holder on them, everything else as it
    // was. The old holder's name stays whole however long it is.
    const QString holder = boxes.name->keep ? recordHolder : boxes.name->stored;
    QStringList expected = fileLines;
    const QStringList defaults = defaultrecordtable();
    while (expected.size() <= scoreLine + 1)
        expected << defaults[expected.size()];
    expected[scoreLine] = IntToStr(*record + 1);
    expected[scoreLine + 1] = holder;
    if (Form1->Label10->text() != expected[scoreLine] || Form1->Label7->text() != holder)
        mismatch("the labels do not show the new record");
    if (after != TextList::toBytes(expected)) {
        const QStringList saved = TextList::fromBytes(after);
        for (qsizetype i = 0; i < qMax(saved.size(), expected.size()); ++i) {
            if (saved.value(i) != expected.value(i))
                mismatch("the saved file differs at line", QString::number(i));
        }
        mismatch("the saved file differs in its line breaks");
    }
}

} // namespace

// The game reads and writes players.dat in the working folder, so each input runs in the
// fuzzer's own folder; the fuzzer reads its corpus by relative paths between inputs, so the
// folder is changed back after each one. (A crash input is written to -artifact_prefix, or
// to the fuzzer's folder when there is none.)
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString previous = QDir::currentPath();
    if (!QDir::setCurrent(session->folder.path()))
        mismatch("cannot change into the temporary folder");
    if (!Form1) {
        writeAll(kFile, TextList::toBytes(defaultrecordtable()));
        Form1 = new TForm1;
        Form2 = new TForm2(Form1);
        // Ticks are not wanted here: the game starts and ends at once.
        Form1->Timer1->OnTimer = [] { mismatch("the game timer ticked"); };
    }
    runInput(data, size);
    QDir::setCurrent(previous);
    return 0;
}

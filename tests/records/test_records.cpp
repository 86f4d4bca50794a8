// Records on the real windows: the new-record check, the winner dialog, saving and the panel.
#include "common/gamefixture.h"
#include "records/recordtable.h"
#include "records/tform2.h"
#include "support/label.h"
#include "support/spinedit.h"
#include "support/ticktimer.h"

#include "support/errorreport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <functional>
#include <limits>

namespace {

const QString kStart = QStringLiteral("Старт");
const QString kNone = QStringLiteral("нет");
const QString kWinner = QStringLiteral("Победитель!");
// A failed save reports that the file cannot be created, and a failed load (kCannotOpen) that it
// cannot be opened, so the text of a report tells a test which of the two steps went wrong.
const QString kCannotCreate = QStringLiteral("Cannot create file players.dat.");
const QString kCannotOpen = QStringLiteral("Cannot open file players.dat.");

// How finish() ends a game. The data tables carry these values, and those of Confirm, as int, and
// the tests cast them back.
enum class End { Esc, Label1, Wall };
enum class Confirm { Enter, Button };

// Thirty-three lines that all differ: Cyrillic, a NUL, the unassigned byte 0x98, a tab and
// trailing spaces, so that any line rewritten or moved shows in the file's bytes.
QStringList distinctlines() {
    // QChar(0) needs its own append: a NUL written inside the literal's text would be easy to
    // lose, and here it must reach the file as a real character in the middle of the line.
    const QString odd = QString(QChar(0x0098)) + QChar(0) + QStringLiteral("\tё№ ");
    QStringList lines;
    for (int k = 1; k <= 11; ++k) {
        lines << QStringLiteral("Запись %1").arg(k) << QString::number(100 + k)
              << QStringLiteral("Игрок-%1").arg(k) + odd;
    }
    return lines;
}

// The default table with one record replaced.
QStringList tablewith(int scoreLine, const QString& score, const QString& holder) {
    // Works on a copy of the default table. The holder stands on the line right after the score,
    // so scoreLine can be at most 31 in a table of 33 lines.
    QStringList lines = defaultrecordtable();
    lines[scoreLine] = score;
    lines[scoreLine + 1] = holder;
    return lines;
}

void setpoison(TForm1& f, bool on, int period) {
    f.CheckBox1->setChecked(on);
    f.CheckBox1Click();
    f.SpinEdit1->setValue(period);
}

// Enter on the stopped main window begins a game. The records file is read at this moment, so a
// test that changes the file to be loaded must do so earlier.
void start(GameFixture& game) {
    game.key(Qt::Key_Return);
}

// Ends the running game with the given score the way the player or the board would.
void finish(GameFixture& game, int score, End how = End::Esc) {
    // The score label is the game's source for the final score, so writing it replaces real play.
    // The call returns after the boxes opened by the ending have closed. Their answers must
    // therefore be queued beforehand, and variables that an answer captures by reference are still
    // alive when it runs.
    TForm1& f = game.form();
    f.Label2->setText(QString::number(score));
    switch (how) {
    case End::Esc:
        game.key(Qt::Key_Escape);
        break;
    case End::Label1:
        game.click(f.Label1);
        break;
    case End::Wall:
        // The last life goes on the right wall.
        game.settrail({QPoint(480, 180)});
        // One tick called directly, without waiting for the timer, is enough to run the one-point
        // trail into the wall.
        f.direction = 6;
        f.Timer1->OnTimer();
        break;
    }
}

// Types text into a widget one character at a time, as a keyboard would.
void typetext(QWidget* widget, const QString& text) {
    // The key code is unknown on purpose: the field takes the text carried by the event. Each
    // QChar is one event, so a character made of two UTF-16 units would arrive as two halves; the
    // names typed through here have none.
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

// Replaces the dialog's name with the given one (typed, or cleared with Backspace).
void enterName(const QString& name) {
    // Selecting first makes the typed text replace the old name. With an empty name nothing would
    // be typed and the old name would stay, so the selection is deleted with Backspace.
    Form2->Edit1->selectAll();
    if (name.isEmpty())
        QTest::keyClick(Form2->Edit1, Qt::Key_Backspace);
    else
        typetext(Form2->Edit1, name);
}

// Enter goes to the name field and the click to the button, so both ways a player can confirm are
// covered. Both return after the save, including a failed save whose report has been answered.
void confirmDialog(Confirm how) {
    if (how == Confirm::Enter)
        QTest::keyClick(Form2->Edit1, Qt::Key_Return);
    else
        QTest::mouseClick(Form2->Button1, Qt::LeftButton);
}

void pressOk(QWidget* box) {
    ModalAnswerer::pressButton(box, QStringLiteral("OK"));
}

// An answer for the winner dialog, given once the dialog is the active window, as it is by the
// time a player answers it. Any other box is dismissed with its OK and shows in seen().
ModalAnswerer::Answer onDialog(std::function<void()> body) {
    // The body is moved into the returned function because it runs later, inside the modal box.
    return [body = std::move(body)](QWidget* box) {
        if (box != Form2) {
            pressOk(box);
            return;
        }
        // Key presses and focus checks mean little before the window is active. If activation does
        // not come in time, the body still runs after a warning: the dialog gets closed, and the
        // test fails on its comparisons.
        if (!QTest::qWaitFor([] {
                return QApplication::activeWindow() == Form2 && QApplication::focusWidget();
            }))
            qWarning("the winner dialog did not become active");
        body();
    };
}

// An answer for the winner dialog: types the name and confirms.
ModalAnswerer::Answer winnerAnswer(const QString& name, Confirm how = Confirm::Enter) {
    // Name and way of confirming are captured by value: callers pass temporaries that are gone by
    // the time the dialog opens.
    return onDialog([name, how] {
        enterName(name);
        confirmDialog(how);
    });
}

// Plays a game to the score and answers the winner dialog, opened not for the first time.
// Returns how many boxes the game showed meanwhile.
int playAgain(GameFixture& game, int score, ModalAnswerer::Answer answer) {
    // The boxes are counted as a difference, since seen() keeps those of earlier games too. A
    // result of 1 means that the winner dialog was the one box shown. The score must beat the
    // current record, otherwise the answer stays queued and would be taken by a later box.
    const qsizetype before = game.answerer().seen().size();
    game.answerer().act(std::move(answer));
    start(game);
    finish(game, score);
    return int(game.answerer().seen().size() - before);
}

// Colours are compared by name so that a failed comparison prints readable text.
QString fontcolour(const Label* label) {
    return label->palette().color(QPalette::WindowText).name();
}

// Empty lines are kept by the split, so the size tells whether the panel was filled: 13 lines
// before the first filling, 14 after it.
QStringList panellines(const TForm1& f) {
    return f.Memo2->toPlainText().split(QLatin1Char('\n'));
}

// A short write counts as a failure too, so a test does not go on with half a file.
bool writefile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// A file that cannot be opened gives the same empty result as an empty one.
// failedSaveKeepsDialogOpen() relies on this to express that there is no file.
QByteArray readfile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Each test writes a records file through GameFixture, creates the windows, starts a game, queues
// answers and ends the game with a chosen score; the answers then run inside the modal boxes, in
// the order they were queued. Afterwards the labels, the table in Memo1 and the bytes of
// players.dat are compared. Functions ending in _data supply rows for the test of the same name,
// and a row gets its own fixture and file. The winner dialog is reached through the global Form2,
// so its state carries over between games played in one test.
class RecordsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void newRecordCheck_data();
    void newRecordCheck();
    void recordsOffOpensNoDialog();
    void unparsableRecordReportedAfterStop_data();
    void unparsableRecordReportedAfterStop();
    void confirmWritesOnlyCurrentRecord_data();
    void confirmWritesOnlyCurrentRecord();
    void holderReadBackAtNextStart_data();
    void holderReadBackAtNextStart();
    void shortAndLongFiles_data();
    void shortAndLongFiles();
    void holderStoredForm_data();
    void holderStoredForm();
    void failedSaveKeepsDialogOpen_data();
    void failedSaveKeepsDialogOpen();
    void winnerDialogLayout();
    void winnerDialogFocus();
    void windowSystemCloseStoresNothing_data();
    void windowSystemCloseStoresNothing();
    void panelAfterFileCreated_data();
    void panelAfterFileCreated();
    void panelShowsMissingLinesEmpty();
    void panelRowsShortened_data();
    void panelRowsShortened();
    void longNamePasted();
    void hKeyWithoutRecordsLink_data();
    void hKeyWithoutRecordsLink();
    void recordsLinkColours_data();
    void recordsLinkColours();
    void panelReadFailure_data();
    void panelReadFailure();
    void fileReadAtFirstUse_data();
    void fileReadAtFirstUse();
    void currentRecordShownAtStart_data();
    void currentRecordShownAtStart();
};

// The rows fix two rules: the dialog opens for a score strictly greater than the record, and both
// are compared as integers. The three ways of ending a game must follow the same rules.
void RecordsTest::newRecordCheck_data() {
    QTest::addColumn<QString>("record"); // line 13: poison every 5 moves, the starting setting
    QTest::addColumn<int>("score");
    QTest::addColumn<int>("end");
    QTest::addColumn<bool>("opens");
    const int esc = int(End::Esc);
    QTest::newRow("greater by one") << QStringLiteral("5") << 6 << esc << true;
    QTest::newRow("equal") << QStringLiteral("5") << 5 << esc << false;
    QTest::newRow("smaller") << QStringLiteral("5") << 4 << esc << false;
    // As texts "9" sorts after "10", so a text comparison would wrongly open the dialog here.
    QTest::newRow("9 against 10 compares numbers, not texts")
        << QStringLiteral("10") << 9 << esc << false;
    QTest::newRow("10 against 9") << QStringLiteral("9") << 10 << esc << true;
    // $0A is 10 in hexadecimal, so 11 beats it, and in the next row 10 merely equals 0x0A.
    QTest::newRow("hexadecimal record $0A beaten by 11")
        << QStringLiteral("$0A") << 11 << esc << true;
    QTest::newRow("hexadecimal record 0x0A equalled")
        << QStringLiteral("0x0A") << 10 << esc << false;
    // Leading spaces are accepted in a number; a trailing one is an error, see
    // unparsableRecordReportedAfterStop_data().
    QTest::newRow("record with leading spaces") << QStringLiteral("  7") << 8 << esc << true;
    QTest::newRow("zero beats a negative record") << QStringLiteral("-3") << 0 << esc << true;
    QTest::newRow("ended by a click on the start label")
        << QStringLiteral("5") << 6 << int(End::Label1) << true;
    QTest::newRow("equal, ended by a click on the start label")
        << QStringLiteral("5") << 5 << int(End::Label1) << false;
    QTest::newRow("ended by the last life at the wall")
        << QStringLiteral("5") << 6 << int(End::Wall) << true;
    QTest::newRow("equal, ended by the last life at the wall")
        << QStringLiteral("5") << 5 << int(End::Wall) << false;
}

// The dialog's answer is queued for every row, also where no dialog should open. It then has to be
// left over at the end, which proves that nothing took it. The label shows the record as written
// in the file, so "$0A" is compared as "$0A", not as 10.
void RecordsTest::newRecordCheck() {
    QFETCH(QString, record);
    QFETCH(int, score);
    QFETCH(int, end);
    QFETCH(bool, opens);
    const QByteArray bytes = recordsfile(tablewith(13, record, QStringLiteral("Анна")));
    GameFixture game(&bytes);
    game.create();
    TForm1& f = game.form();
    start(game);
    QCOMPARE(f.Label10->text(), record);

    // Queued before the dialog's answer because the message about the life appears first, and
    // answers are taken in order.
    if (End(end) == End::Wall)
        game.answerer().click(QStringLiteral("OK")); // the message of the lost life
    QString prefilled;
    QString captionInDialog;
    // Starts with the value that must not be found, so the check below cannot pass unless the
    // answer really ran.
    bool timerInDialog = true;
    // Only the winner dialog takes this answer; a dialog that should not open would take it
    // too and show up in seen().
    game.answerer().act(onDialog([&] {
        prefilled = Form2->Edit1->text();
        captionInDialog = f.Label1->text();
        timerInDialog = f.Timer1->enabled();
        enterName(QStringLiteral("Борис"));
        confirmDialog(Confirm::Enter);
    }));
    finish(game, score, End(end));

    const auto& seen = game.answerer().seen();
    const int messages = End(end) == End::Wall ? 1 : 0;
    // At the wall with a beaten record this is 1 + 1 = 2 boxes; an equal score ended with Esc
    // gives 0.
    QCOMPARE(seen.size(), messages + (opens ? 1 : 0));
    QCOMPARE(f.Label1->text(), kStart);
    QVERIFY(!f.Timer1->enabled());
    if (opens) {
        QCOMPARE(seen.back().title, kWinner);
        QCOMPARE(game.answerer().pending(), 0);
        QCOMPARE(prefilled, QStringLiteral("Анна"));
        QCOMPARE(captionInDialog, kStart); // the game had stopped before the dialog opened
        QVERIFY(!timerInDialog);
        QCOMPARE(f.Label10->text(), QString::number(score));
        QCOMPARE(f.Label7->text(), QStringLiteral("Борис"));
        // The whole file is compared, so the new score in plain decimal and the new name must be
        // the only changes: "$0A" beaten by 11 becomes "11".
        QCOMPARE(game.filebytes(),
                 recordsfile(tablewith(13, QString::number(score), QStringLiteral("Борис"))));
    } else {
        QCOMPARE(game.answerer().pending(), 1);
        QCOMPARE(f.Label10->text(), record);
        QCOMPARE(f.Label7->text(), QStringLiteral("Анна"));
        QCOMPARE(game.filebytes(), bytes);
    }
}

// Without a file, and with No as the answer, records stay off: the start-up question and the
// message after it are the two boxes counted. From then on a finished game has no record to
// compare with, shows a dash-like word in place of score and holder, and must not create the file.
void RecordsTest::recordsOffOpensNoDialog() {
    GameFixture game;
    game.answerer().click(QStringLiteral("&No")).click(QStringLiteral("OK"));
    game.create();
    TForm1& f = game.form();
    QCOMPARE(game.answerer().seen().size(), 2);
    start(game);
    // Closes whatever box might appear, so a wrongly opened dialog shows up in the counts instead
    // of blocking the test.
    game.answerer().act([](QWidget* box) { box->close(); });
    finish(game, 5);
    QCOMPARE(game.answerer().seen().size(), 2);
    QCOMPARE(game.answerer().pending(), 1);
    QCOMPARE(f.Label1->text(), kStart);
    QCOMPARE(f.Label10->text(), kNone);
    QCOMPARE(f.Label7->text(), kNone);
    QVERIFY(!f.Label11->isVisible());
    QVERIFY(!QFile::exists(game.path(QStringLiteral("players.dat"))));
}

// A record line that is no integer must not keep the game from stopping. The text in quotes is the
// line as it stands in the file, including its trailing space.
void RecordsTest::unparsableRecordReportedAfterStop_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("report");
    QTest::newRow("letters on the record line")
        << tablewith(13, QStringLiteral("abc"), QStringLiteral("Анна"))
        << QStringLiteral("'abc' is not a valid integer value.");
    QTest::newRow("trailing space after the digits")
        << tablewith(13, QStringLiteral("5 "), QStringLiteral("Анна"))
        << QStringLiteral("'5 ' is not a valid integer value.");
    QTest::newRow("record line missing from a short file")
        << defaultrecordtable().mid(0, 10) << QStringLiteral("'' is not a valid integer value.");
    // Laid out whole, the box would take seconds to open: it shows what a screen can hold.
    const QString megabyte(1000000, u'x');
    // The limit is asked for the same text that will be shown, without its final period, as it is
    // not a constant the test could write down.
    const qsizetype limit = errorReportLimit(QStringLiteral("'") + megabyte +
                                             QStringLiteral("' is not a valid integer value"));
    // The 31 is the opening quote plus the 30 characters from the closing quote to "value". With a
    // limit of 1000 there would be 969 letters: 1 + 969 + 30 = 1000. The ellipsis and the final
    // period come on top of that.
    QTest::newRow("a megabyte on the record line")
        << tablewith(13, megabyte, QStringLiteral("Анна"))
        << QStringLiteral("'") + QString(limit - 31, u'x') +
               QStringLiteral("…' is not a valid integer value.");
}

// Starting with such a record raises no report; the conversion fails when the game ends. The
// report is therefore expected after the stop, with the main window already back in its stopped
// state.
void RecordsTest::unparsableRecordReportedAfterStop() {
    QFETCH(QStringList, lines);
    QFETCH(QString, report);
    const QByteArray bytes = recordsfile(lines);
    GameFixture game(&bytes);
    game.create();
    TForm1& f = game.form();
    start(game);
    QString caption;
    bool timer = true;
    bool controls = false;
    // The state is noted while the report is open, since checks made afterwards could not tell
    // whether the game stopped before or after it. Should the winner dialog open instead, it is
    // closed so that the test can end and fail.
    game.answerer().act([&](QWidget* box) {
        caption = f.Label1->text();
        timer = f.Timer1->enabled();
        controls = f.CheckBox1->isEnabled() && f.Label11->isVisible();
        if (box == Form2)
            Form2->close();
        else
            pressOk(box);
    });
    finish(game, 3);
    const auto& seen = game.answerer().seen();
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen[0].title, QStringLiteral("Velmora"));
    QCOMPARE(seen[0].icon, int(QMessageBox::Critical));
    QCOMPARE(seen[0].text, report);
    QCOMPARE(seen[0].buttons, QStringList{QStringLiteral("OK")});
    QCOMPARE(caption, kStart);
    QVERIFY(!timer);
    QVERIFY(controls);
    QCOMPARE(f.Label1->text(), kStart);
    QVERIFY(!f.Timer1->enabled());
    // A record that cannot be read must not be replaced: the file keeps its bytes.
    QCOMPARE(game.filebytes(), bytes);
}

// With poison the score line is 3 * period - 2: period 3 gives 7, period 7 gives 19, period 10
// gives 28. Without poison it is 31 whatever the period says; going by the period of 5 in those
// rows would give 13.
void RecordsTest::confirmWritesOnlyCurrentRecord_data() {
    QTest::addColumn<bool>("poison");
    QTest::addColumn<int>("period");
    QTest::addColumn<int>("scoreLine");
    QTest::addColumn<int>("confirm");
    const int enter = int(Confirm::Enter);
    QTest::newRow("poison every 3 moves: lines 7 and 8") << true << 3 << 7 << enter;
    QTest::newRow("poison every 7 moves: lines 19 and 20") << true << 7 << 19 << enter;
    QTest::newRow("poison every move: lines 1 and 2") << true << 1 << 1 << enter;
    QTest::newRow("poison every 10 moves: lines 28 and 29") << true << 10 << 28 << enter;
    QTest::newRow("no poison: lines 31 and 32") << false << 5 << 31 << enter;
    QTest::newRow("no poison, OK clicked") << false << 5 << 31 << int(Confirm::Button);
    QTest::newRow("poison every 3 moves, OK clicked") << true << 3 << 7 << int(Confirm::Button);
}

// Every line of the table is different, so a record written to the wrong place, or a neighbour
// altered on the way through the code page, changes the bytes compared at the end. The file is
// replaced by the default one during the game; if the save read it again, the other ten records
// would come out as defaults.
void RecordsTest::confirmWritesOnlyCurrentRecord() {
    QFETCH(bool, poison);
    QFETCH(int, period);
    QFETCH(int, scoreLine);
    QFETCH(int, confirm);
    const QStringList lines = distinctlines();
    const QByteArray bytes = recordsfile(lines);
    GameFixture game(&bytes);
    game.create();
    TForm1& f = game.form();
    setpoison(f, poison, period);
    start(game);
    QCOMPARE(f.Label10->text(), lines[scoreLine]);
    QCOMPARE(f.Label7->text(), lines[scoreLine + 1]);
    // The file changes under the running game: the save writes the table read at the start.
    QVERIFY(writefile(game.path(QStringLiteral("players.dat")), defaultrecordsfile()));

    const QString name = QStringLiteral("Пётр Ёлкин");
    game.answerer().act(winnerAnswer(name, Confirm(confirm)));
    // Above the highest score of distinctlines(), 111, so the dialog opens for each setting.
    finish(game, 150);

    QCOMPARE(game.answerer().seen().size(), 1);
    QVERIFY(!Form2->isVisible());
    QStringList expected = lines;
    expected[scoreLine] = QStringLiteral("150");
    expected[scoreLine + 1] = name;
    QCOMPARE(game.filebytes(), recordsfile(expected));
    QCOMPARE(f.Label10->text(), QStringLiteral("150"));
    QCOMPARE(f.Label7->text(), name);
    QCOMPARE(f.Memo1.Strings, expected);
}

void RecordsTest::holderReadBackAtNextStart_data() {
    QTest::addColumn<QString>("name");
    QString sixty;
    // Placeholder
    while (sixty.size() < 60)
        sixty += QStringLiteral("Александра-");
    // The loop adds 11 characters at a time and stops at 66, so the text is cut to exactly 60.
    sixty.truncate(60);
    QTest::newRow("60 characters") << sixty;
    QTest::newRow("empty") << QString();
}

void RecordsTest::holderReadBackAtNextStart() {
    QFETCH(QString, name);
    const QStringList lines = distinctlines();
    const QByteArray bytes = recordsfile(lines);
    GameFixture game(&bytes);
    game.create();
    TForm1& f = game.form();
    start(game);
    game.answerer().act(winnerAnswer(name));
    finish(game, 200);
    QCOMPARE(game.answerer().seen().size(), 1);
    QCOMPARE(f.Label7->text(), name);

    QStringList expected = lines;
    expected[13] = QStringLiteral("200");
    expected[14] = name;
    // An empty holder still takes up its line; dropping it would shift every record after it.
    QCOMPARE(game.filelines().size(), 33);
    QCOMPARE(game.filebytes(), recordsfile(expected));

    // The next game reads it back whole from the file.
    f.Label7->setText(QStringLiteral("-"));
    // The labels are overwritten so that the values found after the next start must come from the
    // file. For the empty name this matters most, as a label left empty would look right by
    // itself.
    f.Label10->setText(QStringLiteral("-"));
    start(game);
    QCOMPARE(f.Label10->text(), QStringLiteral("200"));
    QCOMPARE(f.Label7->text(), name);
    QCOMPARE(f.Memo1.Strings, expected);
}

void RecordsTest::shortAndLongFiles_data() {
    QTest::addColumn<int>("lineCount");
    QTest::addColumn<bool>("poison");
    QTest::addColumn<int>("period");
    QTest::addColumn<int>("scoreLine");
    QTest::newRow("10 lines, record on lines 7 and 8: stays 10 lines") << 10 << true << 3 << 7;
    QTest::newRow("9 lines, holder line 8 missing") << 9 << true << 3 << 7;
    QTest::newRow("20 lines, holder line 20 missing") << 20 << true << 7 << 19;
    QTest::newRow("20 lines, record on lines 1 and 2") << 20 << true << 1 << 1;
    QTest::newRow("32 lines, holder line 32 missing") << 32 << false << 5 << 31;
    QTest::newRow("40 lines, record on lines 28 and 29") << 40 << true << 10 << 28;
    QTest::newRow("40 lines, record on lines 31 and 32") << 40 << false << 5 << 31;
}

void RecordsTest::shortAndLongFiles() {
    QFETCH(int, lineCount);
    QFETCH(bool, poison);
    QFETCH(int, period);
    QFETCH(int, scoreLine);
    QStringList lines = distinctlines();
    for (int i = 33; i < lineCount; ++i)
        lines << QStringLiteral("Лишняя строка %1").arg(i);
    // One list serves both cases: for 40 lines the loop has added indices 33 to 39, for fewer the
    // table is cut here.
    lines = lines.mid(0, lineCount);
    const QByteArray bytes = recordsfile(lines);
    GameFixture game(&bytes);
    game.create();
    TForm1& f = game.form();
    setpoison(f, poison, period);
    start(game);
    QCOMPARE(f.Label10->text(), lines[scoreLine]);
    // value() gives an empty string for a holder line beyond the end, which is also what the label
    // must show. The score line exists in every row, so it is indexed directly.
    QCOMPARE(f.Label7->text(), lines.value(scoreLine + 1));

    game.answerer().act(winnerAnswer(QStringLiteral("Зоя")));
    finish(game, 999);
    QCOMPARE(game.answerer().seen().size(), 1);

    // Only the lines the record needs are added; a file that has them keeps its length.
    QStringList expected = lines;
    const QStringList defaults = defaultrecordtable();
    for (qsizetype i = expected.size(); i <= scoreLine + 1; ++i)
        expected << defaults[i];
    expected[scoreLine] = QStringLiteral("999");
    expected[scoreLine + 1] = QStringLiteral("Зоя");
    // 20 lines with the score on 19 grow to 21; 10 lines with the score on 7 need 9 and stay 10.
    QCOMPARE(game.filelines().size(), qMax(scoreLine + 2, lineCount));
    QCOMPARE(game.filebytes(), recordsfile(expected));

    start(game);
    QCOMPARE(f.Label10->text(), QStringLiteral("999"));
    QCOMPARE(f.Label7->text(), QStringLiteral("Зоя"));
}

// A name must stay on one line of the file, because records are found by line number. Each
// separator character becomes one space, so CR LF turns into two: "a\nb\r\nc" is stored as "a b
// c".
void RecordsTest::holderStoredForm_data() {
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("stored");
    QTest::newRow("LF and CR LF") << QStringLiteral("a\nb\r\nc") << QStringLiteral("a b  c");
    QTest::newRow("lone CR") << QStringLiteral("x\ry") << QStringLiteral("x y");
    QTest::newRow("line and paragraph separators")
        << (QStringLiteral("x") + QChar(0x2028) + QStringLiteral("y") + QChar(0x2029))
        << QStringLiteral("x y ");
    // The field takes only what the code page holds (records/test_winnername.cpp).
    QTest::newRow("Japanese is not taken") << QStringLiteral("日本") << QString();
    // The emoji consists of two UTF-16 units; both must go, leaving no half behind.
    QTest::newRow("emoji is not taken") << QStringLiteral("Ян😀") << QStringLiteral("Ян");
    QTest::newRow("code page's own letters kept")
        << QStringLiteral("Ёё№€ЎўЇїҐґ") << QStringLiteral("Ёё№€ЎўЇїҐґ");
}

// The text is set in one piece rather than typed, so that line breaks arrive within the name as
// they would from a paste. Label, file and the next game's label must agree on the stored form.
void RecordsTest::holderStoredForm() {
    QFETCH(QString, pasted);
    QFETCH(QString, stored);
    const QByteArray bytes = defaultrecordsfile();
    GameFixture game(&bytes);
    game.create();
    TForm1& f = game.form();
    setpoison(f, false, 5);
    start(game);
    game.answerer().act(onDialog([pasted] {
        Form2->Edit1->setText(pasted);
        confirmDialog(Confirm::Enter);
    }));
    finish(game, 7);
    QCOMPARE(game.answerer().seen().size(), 1);
    QCOMPARE(f.Label7->text(), stored);
    QCOMPARE(f.Label10->text(), QStringLiteral("7"));
    const QByteArray file = game.filebytes();
    QCOMPARE(file, recordsfile(tablewith(31, QStringLiteral("7"), stored)));
    // One line end for each of the 33 lines: a break left in the name would add another.
    QCOMPARE(file.count("\r\n"), 33);

    start(game);
    QCOMPARE(f.Label7->text(), stored);
}

void RecordsTest::failedSaveKeepsDialogOpen_data() {
    QTest::addColumn<bool>("removeFolder"); // otherwise the file is made read-only
    QTest::newRow("read-only file") << false;
    QTest::newRow("working folder removed") << true;
}

// The save fails inside the dialog, the cause is removed while the dialog is still open, and a
// second confirmation must then write the record. Two queued answers interlock: the first one
// confirms, and the second handles the error report before that confirmation returns.
void RecordsTest::failedSaveKeepsDialogOpen() {
    QFETCH(bool, removeFolder);
    const QStringList lines = distinctlines();
    const QByteArray bytes = recordsfile(lines);
    GameFixture game(&bytes);
    const QString folder = removeFolder ? game.path(QStringLiteral("play")) : game.path({});
    // The game uses players.dat in the working folder, so a subfolder that can be deleted is made
    // current before the window is created.
    if (removeFolder) {
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(writefile(folder + QStringLiteral("/players.dat"), bytes));
        QVERIFY(QDir::setCurrent(folder));
    }
    const QString file = QDir(folder).filePath(QStringLiteral("players.dat"));
    game.create();
    TForm1& f = game.form();
    start(game);
    QCOMPARE(f.Label10->text(), lines[13]);

    if (removeFolder)
        QVERIFY(QDir(folder).removeRecursively());
    else
        QVERIFY(
            QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));

    const QString name = QStringLiteral("Ольга");
    QList<SeenBox> reports;
    bool dialogOpenAtReport = false;
    QString score10AtReport;
    QString holderAtReport;
    QStringList tableAtReport;
    QByteArray fileAtReport;
    bool dialogOpenAfterReport = false;
    game.answerer().act(onDialog([&] {
        enterName(name);
        confirmDialog(Confirm::Enter); // the save fails: the report below is answered meanwhile
        dialogOpenAfterReport = Form2->isVisible();
        // Making the folder again is not enough: the process still stands in the deleted one, so
        // the new folder has to be made current as well.
        if (removeFolder) {
            QDir().mkpath(folder);
            QDir::setCurrent(folder);
        } else {
            QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                            QFile::ReadOther);
        }
        confirmDialog(Confirm::Enter);
    }));
    // Taken by the error report, which opens on top of the dialog. It records what the game shows
    // and holds at the moment of failure: labels and table already carry the new record although
    // the file does not.
    game.answerer().act([&](QWidget* box) {
        dialogOpenAtReport = Form2->isVisible();
        score10AtReport = f.Label10->text();
        holderAtReport = f.Label7->text();
        tableAtReport = f.Memo1.Strings;
        fileAtReport = readfile(file);
        pressOk(box);
    });
    finish(game, 300);

    QCOMPARE(game.answerer().seen().size(), 2);
    // The first box seen is the winner dialog itself; the report follows it.
    reports = game.answerer().seen().mid(1);
    QCOMPARE(reports.size(), 1);
    QCOMPARE(reports[0].title, QStringLiteral("Velmora"));
    QCOMPARE(reports[0].icon, int(QMessageBox::Critical));
    QCOMPARE(reports[0].text, kCannotCreate);
    QVERIFY(dialogOpenAtReport);
    QVERIFY(dialogOpenAfterReport);
    QCOMPARE(score10AtReport, QStringLiteral("300"));
    QCOMPARE(holderAtReport, name);
    QStringList expected = lines;
    expected[13] = QStringLiteral("300");
    expected[14] = name;
    QCOMPARE(tableAtReport, expected);
    // The failed save left the old file whole (or none at all where the folder had gone).
    QCOMPARE(fileAtReport, removeFolder ? QByteArray() : bytes);

    QVERIFY(!Form2->isVisible());
    // Even where the folder was made anew and empty, all lines are back, because the save writes
    // the whole table from memory.
    QCOMPARE(readfile(file), recordsfile(expected));
    // Nothing of the failed attempt is left beside the file.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("players.dat")});
}

// Checks the fixed look of the dialog first, then opens it twice to check that it is modal,
// ignores Esc and is centred afresh each time.
void RecordsTest::winnerDialogLayout() {
    const QByteArray bytes = defaultrecordsfile();
    GameFixture game(&bytes);
    game.create();
    TForm1& f = game.form();
    QCOMPARE(Form2->windowTitle(), kWinner);
    QCOMPARE(Form2->size(), QSize(138, 65));
    // Equal minimum and maximum sizes mean that the dialog cannot be resized.
    QCOMPARE(Form2->minimumSize(), Form2->maximumSize());
    QVERIFY(!(Form2->windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(!(Form2->windowFlags() & Qt::WindowMinMaxButtonsHint));
    QCOMPARE(Form2->Edit1->geometry(), QRect(8, 8, 121, 21));
    QCOMPARE(Form2->Button1->geometry(), QRect(32, 40, 75, 17));
    // These are the Cyrillic letters О and К, which look like the Latin OK. A search for a button
    // by the Latin text, as pressOk() does, would not match this one.
    QCOMPARE(Form2->Button1->text(), QString::fromUtf16(u"\u041E\u041A"));
    QVERIFY(Form2->Button1->isDefault());
    QCOMPARE(Form2->Edit1->maxLength(), std::numeric_limits<int>::max()); // no length limit

    // Centred on the main window at each opening, also after the main window has moved.
    QList<QPoint> offsets;
    const auto noteOffset = [&] {
        offsets << Form2->frameGeometry().center() - f.frameGeometry().center();
    };
    bool modal = false;
    bool openAfterEsc = false;
    start(game);
    game.answerer().act(onDialog([&] {
        modal = QApplication::activeModalWidget() == Form2;
        noteOffset();
        // A Qt dialog closes on Esc by default, so the key is sent both to the field and to the
        // dialog; neither may close it.
        QTest::keyClick(Form2->Edit1, Qt::Key_Escape);
        QTest::keyClick(Form2, Qt::Key_Escape);
        openAfterEsc = Form2->isVisible();
        enterName(QStringLiteral("Вера"));
        confirmDialog(Confirm::Enter);
    }));
    finish(game, 1);
    QCOMPARE(game.answerer().seen().size(), 1);
    QCOMPARE(game.answerer().seen()[0].title, kWinner);
    QVERIFY(modal);
    QVERIFY(openAfterEsc);
    QCOMPARE(f.Label7->text(), QStringLiteral("Вера"));

    // A dialog that kept its first position would now be off by 40 and 30 pixels, far more than
    // the tolerance below.
    f.move(f.pos() + QPoint(40, -30));
    QCOMPARE(playAgain(game, 2, onDialog([&] {
                           noteOffset();
                           confirmDialog(Confirm::Enter);
                       })),
             1);
    QCOMPARE(offsets.size(), 2);
    for (qsizetype i = 0; i < offsets.size(); ++i) {
        const QPoint d = offsets[i];
        // Rounding of the centres may cost one pixel in one direction, no more.
        QVERIFY2(d.manhattanLength() <= 1,
                 qPrintable(QStringLiteral("opening %1 off centre by %2, %3")
                                .arg(i + 1)
                                .arg(d.x())
                                .arg(d.y())));
    }
}

// Focus and text are kept between openings, while the selection is made at the first one. The
// three games end with 1, 2 and 3, so each beats the record left by the one before.
void RecordsTest::winnerDialogFocus() {
    const QByteArray bytes =
        recordsfile(tablewith(13, QStringLiteral("0"), QStringLiteral("Анна")));
    GameFixture game(&bytes);
    game.create();
    struct Opening {
        QWidget* focus = nullptr;
        QWidget* keyboardFocus = nullptr;
        QString text;
        QString selected;
    };
    QList<Opening> openings;
    const auto note = [&openings] {
        // Both the dialog's own focus widget and the application's are noted: the first exists
        // even in an inactive window, the second shows where keys really go.
        openings << Opening{Form2->focusWidget(), QApplication::focusWidget(), Form2->Edit1->text(),
                            Form2->Edit1->selectedText()};
    };

    // First opening: Enter. Second: a mouse click on OK. Third: look and confirm.
    start(game);
    game.answerer().act(onDialog([&] {
        note();
        // Typed without selecting first, unlike enterName(): if the dialog had not selected the
        // old name, the result would contain both names.
        typetext(Form2->Edit1, QStringLiteral("Дина"));
        QTest::keyClick(Form2->Edit1, Qt::Key_Return);
    }));
    finish(game, 1);
    // The mouse click on the button moves the focus there, which is what the third opening must
    // find again.
    QCOMPARE(playAgain(game, 2, onDialog([&] {
                           note();
                           QTest::mouseClick(Form2->Button1, Qt::LeftButton);
                       })),
             1);
    QCOMPARE(playAgain(game, 3, onDialog([&] {
                           note();
                           QTest::keyClick(Form2->Button1, Qt::Key_Return);
                       })),
             1);

    QCOMPARE(game.answerer().seen().size(), 3);
    QCOMPARE(openings.size(), 3);
    for (const Opening& o : openings)
        QCOMPARE(o.keyboardFocus, o.focus);
    QCOMPARE(openings[0].focus, Form2->Edit1);
    QCOMPARE(openings[0].text, QStringLiteral("Анна"));
    QCOMPARE(openings[0].selected, QStringLiteral("Анна")); // typing replaces the name
    QCOMPARE(openings[1].focus, Form2->Edit1);
    QCOMPARE(openings[1].text, QStringLiteral("Дина"));
    QCOMPARE(openings[1].selected, QString());
    QCOMPARE(openings[2].focus, Form2->Button1);
    QCOMPARE(openings[2].text, QStringLiteral("Дина"));
    QCOMPARE(game.form().Label10->text(), QStringLiteral("3"));
    QCOMPARE(game.form().Label7->text(), QStringLiteral("Дина"));
}

void RecordsTest::windowSystemCloseStoresNothing_data() {
    QTest::addColumn<bool>("closeEvent"); // otherwise close()
    QTest::newRow("close()") << false;
    QTest::newRow("close event from the window system") << true;
}

// Closing the dialog without confirming drops the typed name: labels, table and file all keep the
// old record of 105.
void RecordsTest::windowSystemCloseStoresNothing() {
    QFETCH(bool, closeEvent);
    const QStringList lines = distinctlines();
    const QByteArray bytes = recordsfile(lines);
    GameFixture game(&bytes);
    game.create();
    TForm1& f = game.form();
    start(game);
    game.answerer().act(onDialog([closeEvent] {
        typetext(Form2->Edit1, QStringLiteral("Глеб"));
        // An event sent directly lacks the hiding that close() does on its own, so the dialog has
        // to hide itself while handling it.
        if (closeEvent) {
            QCloseEvent event;
            QApplication::sendEvent(Form2, &event);
        } else {
            Form2->close();
        }
    }));
    finish(game, 500);
    QCOMPARE(game.answerer().seen().size(), 1);
    QVERIFY(!Form2->isVisible());
    QCOMPARE(f.Label10->text(), lines[13]);
    QCOMPARE(f.Label7->text(), lines[14]);
    QCOMPARE(f.Memo1.Strings, lines);
    QCOMPARE(game.filebytes(), bytes);

    // The record still stands to be beaten: the next game opens the dialog again.
    QCOMPARE(playAgain(game, 500, winnerAnswer(QStringLiteral("Глеб"))), 1);
    QCOMPARE(f.Label7->text(), QStringLiteral("Глеб"));
}

void RecordsTest::panelAfterFileCreated_data() {
    QTest::addColumn<int>("how"); // 0 showrec(), 1 the H key, 2 a left click on the link
    QTest::newRow("showrec") << 0;
    QTest::newRow("H key") << 1;
    QTest::newRow("click on the records link") << 2;
}

// The panel must look the same by each of its three ways in, with the file that start-up created
// after Yes.
void RecordsTest::panelAfterFileCreated() {
    QFETCH(int, how);
    GameFixture game;
    game.answerer().click(QStringLiteral("&Yes"));
    game.create();
    TForm1& f = game.form();
    QCOMPARE(game.answerer().seen().size(), 1);
    const auto toggle = [&] {
        if (how == 0)
            f.showrec();
        else if (how == 1)
            game.key(Qt::Key_H);
        else
            game.click(f.Label11);
    };
    QVERIFY(!f.Memo2->isVisible());
    toggle();
    QVERIFY(f.Memo2->isVisible());
    QStringList expected{QStringLiteral("            ЛУЧШИЕ РЕЗУЛЬТАТЫ"),
                         QStringLiteral("\"отрава\" на ... ходу / результат / игрок"), QString()};
    // Three heading lines, ten numbered records and the one without poison make 14. Record k is on
    // panel line k + 2.
    for (int k = 1; k <= 10; ++k)
        expected << QStringLiteral("%1  /  0  /  неизвестен").arg(k);
    expected << QStringLiteral("нет  /  0  /  неизвестен");
    QCOMPARE(panellines(f), expected);

    toggle();
    QVERIFY(!f.Memo2->isVisible());
    // Shown again, it is filled the same way, still 14 lines.
    toggle();
    QVERIFY(f.Memo2->isVisible());
    // Equal again and not longer: the rows replace the earlier ones instead of being added to
    // them.
    QCOMPARE(panellines(f), expected);
    QCOMPARE(game.answerer().seen().size(), 1);
}

// Four lines hold one full record and the label of a second. Absent parts show as empty text
// between the separators, and the panel still has all its rows, without an error report.
void RecordsTest::panelShowsMissingLinesEmpty() {
    const QByteArray bytes = recordsfile(
        {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")});
    GameFixture game(&bytes);
    game.create();
    TForm1& f = game.form();
    game.key(Qt::Key_H);
    QVERIFY(f.Memo2->isVisible());
    const QStringList panel = panellines(f);
    QCOMPARE(panel.size(), 14);
    QCOMPARE(panel[2], QString());
    QCOMPARE(panel[3], QStringLiteral("a  /  b  /  c"));
    QCOMPARE(panel[4], QStringLiteral("d  /    /  "));
    for (int line = 5; line <= 13; ++line)
        QCOMPARE(panel[line], QStringLiteral("  /    /  "));
    QCOMPARE(game.answerer().seen().size(), 0);
}

// The three long rows each stretch a different part of record 5, to show that the cut works on the
// joined row and not on the holder alone.
void RecordsTest::panelRowsShortened_data() {
    QTest::addColumn<int>("line"); // of the record table: a line of record 5 (12, 13 or 14)
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("cut");
    QString sixty;
    while (sixty.size() < 60)
        sixty += QStringLiteral("Ёлкин-");
    // The pieces are six characters long, so ten of them make exactly 60.
    QTest::newRow("a holder of 2 million letters") << 14 << QString(2000000, u'Щ') << true;
    QTest::newRow("a score line of 100,000 digits") << 13 << QString(100000, u'7') << true;
    QTest::newRow("a label of 5,000 NULs") << 12 << QString(5000, QChar(0)) << true;
    QTest::newRow("a holder of 60 letters stays whole") << 14 << sixty.left(60) << false;
}

// A record row longer than the screen is wide shows its start and an ellipsis; the file, and
// a record saved later, keep the whole line.
void RecordsTest::panelRowsShortened() {
    QFETCH(int, line);
    QFETCH(QString, text);
    QFETCH(bool, cut);
    QStringList lines = defaultrecordtable();
    lines[line] = text;
    const QByteArray bytes = recordsfile(lines);
    GameFixture game(&bytes);
    game.create();
    TForm1& f = game.form();
    game.key(Qt::Key_H);
    QVERIFY(f.Memo2->isVisible());
    const QStringList panel = panellines(f);
    QCOMPARE(panel.size(), 14);
    const QString whole =
        lines[12] + QStringLiteral("  /  ") + lines[13] + QStringLiteral("  /  ") + lines[14];
    const QString row = panel[7];
    const int screenWidth = f.Memo2->screen()->geometry().width();
    if (cut) {
        QVERIFY(row.endsWith(QChar(0x2026)));
        // Without its ellipsis the row must be an exact beginning of the full text.
        QVERIFY(whole.startsWith(row.chopped(1)));
        // The count is limited as well as the pixel width, since the width alone puts no bound on
        // characters that are drawn with none. The extra 1 is the ellipsis.
        QVERIFY2(row.size() <= screenWidth + 1, qPrintable(QString::number(row.size())));
        QVERIFY(f.Memo2->fontMetrics().horizontalAdvance(row) <= screenWidth);
    } else {
        QCOMPARE(row, whole);
    }
    for (int k = 1; k <= 11; ++k) {
        if (k != 5)
            QCOMPARE(panel[k + 2], QStringLiteral("%1  /  0  /  неизвестен")
                                       .arg(k <= 10 ? QString::number(k) : kNone));
    }
    game.key(Qt::Key_H);
    QVERIFY(!f.Memo2->isVisible());
    // Showing and hiding the panel writes nothing; the shortened row exists on the screen alone.
    QCOMPARE(game.filebytes(), bytes);

    // A record for another poison setting: the long line goes back to the file whole.
    setpoison(f, false, 5);
    start(game);
    game.answerer().act(winnerAnswer(QStringLiteral("Ира")));
    finish(game, 4);
    QCOMPARE(game.answerer().seen().size(), 1);
    QStringList expected = lines;
    expected[31] = QStringLiteral("4");
    expected[32] = QStringLiteral("Ира");
    QCOMPARE(game.filebytes(), recordsfile(expected));
}

// A name of more than 32,767 characters (Qt's default limit for a line edit) pasted into the
// winner dialog is stored whole.
void RecordsTest::longNamePasted() {
    const QByteArray bytes = defaultrecordsfile();
    GameFixture game(&bytes);
    game.create();
    TForm1& f = game.form();
    QString name;
    // Each piece contains the length so far (0, then 14, and so on), so a piece lost, repeated or
    // moved in the middle would show in the comparison.
    while (name.size() < 40000)
        name += QStringLiteral("Длинное имя %1 ").arg(name.size());
    QGuiApplication::clipboard()->setText(name);
    // Makes sure that the clipboard works here; otherwise a failure further down would point at
    // the dialog.
    QCOMPARE(QGuiApplication::clipboard()->text(), name);
    start(game);
    game.answerer().act(onDialog([] {
        Form2->Edit1->selectAll();
        QTest::keyClick(Form2->Edit1, Qt::Key_V, Qt::ControlModifier);
        confirmDialog(Confirm::Enter);
    }));
    finish(game, 9);
    QCOMPARE(game.answerer().seen().size(), 1);
    QCOMPARE(f.Label7->text().size(), name.size());
    QCOMPARE(f.Label7->text(), name);
    QCOMPARE(game.filebytes(), recordsfile(tablewith(13, QStringLiteral("9"), name)));
    start(game);
    QCOMPARE(f.Label7->text(), name);
}

void RecordsTest::hKeyWithoutRecordsLink_data() {
    QTest::addColumn<bool>("recordsOff"); // otherwise during a game
    QTest::newRow("during a game") << false;
    QTest::newRow("records off") << true;
}

// The H key follows the records link: where the link is hidden, the key does nothing. With records
// off, the two boxes counted are those of start-up, so the key has added none.
void RecordsTest::hKeyWithoutRecordsLink() {
    QFETCH(bool, recordsOff);
    const QByteArray bytes = defaultrecordsfile();
    GameFixture game(recordsOff ? nullptr : &bytes);
    if (recordsOff)
        game.answerer().click(QStringLiteral("&No")).click(QStringLiteral("OK"));
    game.create();
    TForm1& f = game.form();
    if (!recordsOff)
        start(game);
    QVERIFY(!f.Label11->isVisible());
    game.key(Qt::Key_H);
    QVERIFY(!f.Memo2->isVisible());
    QCOMPARE(panellines(f).size(), 13); // never filled
    QCOMPARE(game.answerer().seen().size(), recordsOff ? 2 : 0);
}

void RecordsTest::recordsLinkColours_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("opens");
    QTest::newRow("right button") << int(Qt::RightButton) << false;
    QTest::newRow("middle button") << int(Qt::MiddleButton) << false;
    QTest::newRow("left button") << int(Qt::LeftButton) << true;
}

// Press and release are sent separately so that the state in between can be checked. Any of the
// three buttons turns the link red while held, but just the left one opens the panel, and it does
// so on release.
void RecordsTest::recordsLinkColours() {
    QFETCH(int, button);
    QFETCH(bool, opens);
    const QByteArray bytes = defaultrecordsfile();
    GameFixture game(&bytes);
    game.create();
    TForm1& f = game.form();
    const QColor red(255, 0, 0);
    const QColor maroon(128, 0, 0);
    QCOMPARE(fontcolour(f.Label11), maroon.name());
    const QPoint centre = f.Label11->rect().center();
    QTest::mousePress(f.Label11, Qt::MouseButton(button), Qt::NoModifier, centre);
    QCOMPARE(fontcolour(f.Label11), red.name());
    QVERIFY(!f.Memo2->isVisible());
    QTest::mouseRelease(f.Label11, Qt::MouseButton(button), Qt::NoModifier, centre);
    QCOMPARE(fontcolour(f.Label11), maroon.name());
    QCOMPARE(f.Memo2->isVisible(), opens);
    QCOMPARE(game.answerer().seen().size(), 0);
}

void RecordsTest::panelReadFailure_data() {
    QTest::addColumn<bool>("byKey"); // otherwise a click on the link
    QTest::newRow("H key") << true;
    QTest::newRow("click on the records link") << false;
}

// The file disappears after start-up, so the panel's own read fails. The panel must stay hidden
// and unfilled, and the link must be back in its resting colour even though the click ended in an
// error.
void RecordsTest::panelReadFailure() {
    QFETCH(bool, byKey);
    const QByteArray bytes = defaultrecordsfile();
    GameFixture game(&bytes);
    game.create();
    TForm1& f = game.form();
    QVERIFY(QFile::remove(game.path(QStringLiteral("players.dat"))));
    game.answerer().click(QStringLiteral("OK"));
    if (byKey)
        game.key(Qt::Key_H);
    else
        game.click(f.Label11);
    const auto& seen = game.answerer().seen();
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen[0].title, QStringLiteral("Velmora"));
    QCOMPARE(seen[0].icon, int(QMessageBox::Critical));
    QCOMPARE(seen[0].text, kCannotOpen);
    QVERIFY(!f.Memo2->isVisible());
    QCOMPARE(panellines(f).size(), 13);
    QVERIFY(f.Label11->isVisible());
    QCOMPARE(fontcolour(f.Label11), QColor(128, 0, 0).name());
}

void RecordsTest::fileReadAtFirstUse_data() {
    QTest::addColumn<bool>("byPanel"); // otherwise a game start
    QTest::newRow("game start") << false;
    QTest::newRow("records panel") << true;
}

// The file is changed between creating the window and its first use. Finding the new content
// proves that start-up did not load the table: the read happens at the game start or when the
// panel opens.
void RecordsTest::fileReadAtFirstUse() {
    QFETCH(bool, byPanel);
    const QByteArray before =
        recordsfile(tablewith(13, QStringLiteral("3"), QStringLiteral("Анна")));
    GameFixture game(&before);
    game.create();
    TForm1& f = game.form();
    const QStringList changed = tablewith(13, QStringLiteral("8"), QStringLiteral("Борис"));
    QVERIFY(writefile(game.path(QStringLiteral("players.dat")), recordsfile(changed)));
    if (byPanel) {
        game.key(Qt::Key_H);
        QCOMPARE(panellines(f).value(7), QStringLiteral("5  /  8  /  Борис"));
    } else {
        start(game);
        QCOMPARE(f.Label10->text(), QStringLiteral("8"));
        QCOMPARE(f.Label7->text(), QStringLiteral("Борис"));
    }
    QCOMPARE(f.Memo1.Strings, changed);
}

void RecordsTest::currentRecordShownAtStart_data() {
    QTest::addColumn<bool>("recordsOff");
    QTest::addColumn<bool>("poison");
    QTest::addColumn<int>("period");
    QTest::addColumn<int>("scoreLine");
    QTest::newRow("poison every 7 moves: lines 19 and 20") << false << true << 7 << 19;
    QTest::newRow("poison every move: lines 1 and 2") << false << true << 1 << 1;
    QTest::newRow("poison every 10 moves: lines 28 and 29") << false << true << 10 << 28;
    QTest::newRow("no poison: lines 31 and 32") << false << false << 7 << 31;
    // No line is looked up with records off, so the index is a filler.
    QTest::newRow("records off") << true << true << 7 << -1;
}

// The shown record is compared with lines that all differ, so a neighbouring record cannot pass
// for the right one. With records off the game must still run, while the table keeps its defaults.
void RecordsTest::currentRecordShownAtStart() {
    QFETCH(bool, recordsOff);
    QFETCH(bool, poison);
    QFETCH(int, period);
    QFETCH(int, scoreLine);
    const QStringList lines = distinctlines();
    const QByteArray bytes = recordsfile(lines);
    GameFixture game(recordsOff ? nullptr : &bytes);
    if (recordsOff)
        game.answerer().click(QStringLiteral("&No")).click(QStringLiteral("OK"));
    game.create();
    TForm1& f = game.form();
    setpoison(f, poison, period);
    start(game);
    QCOMPARE(f.Label1->text(), QStringLiteral("Стоп"));
    QVERIFY(f.Timer1->enabled());
    if (recordsOff) {
        QCOMPARE(f.Label10->text(), kNone);
        QCOMPARE(f.Label7->text(), kNone);
        QCOMPARE(f.Memo1.Strings, defaultrecordtable());
    } else {
        QCOMPARE(f.Label10->text(), lines[scoreLine]);
        QCOMPARE(f.Label7->text(), lines[scoreLine + 1]);
        QCOMPARE(f.Memo1.Strings, lines);
    }
}

// Supplies a main() with a QApplication, which the widgets need, and runs the test slots. The
// include after it is required because a class with Q_OBJECT is defined in this source file rather
// than in a header.
QTEST_MAIN(RecordsTest)
#include "test_records.moc"

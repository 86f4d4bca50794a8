// Game control on the real main window: start, stop and pause through keys and clicks, focus.
#include "common/gamefixture.h"
#include "records/recordtable.h"
#include "records/tform2.h"
#include "support/label.h"
#include "support/spinedit.h"
#include "support/ticktimer.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {
// These captions of Label1 are how the tests read the game's state: kStart means no game runs,
// kStop a running game, kPause a paused one. They must match the label's text exactly.
const QString kStart = QStringLiteral("Старт");
const QString kStop = QStringLiteral("Стоп");
const QString kPause = QStringLiteral("Пауза");

// Where a test begins: a fresh window (check box focused), between games after one game,
// during a game, or during a paused game.
enum class State { Fresh, Between, Running, Paused };
// What an input did to the game.
enum class Outcome { NewGame, Ended, Paused, Resumed, Nothing };
// The main Enter and the keypad's arrive from Qt as different key codes, Key_Return and Key_Enter,
// so each has its own value here.
enum class Input { Enter, ShiftEnter, KeypadEnter, Esc, Pause, LeftClick, RightClick };

// A records file whose records differ per setting: every move 10 by Ив, every 2 moves 20 by Ян,
// every 5 moves 50 by Зоя, every 10 moves 100 by Лев, without poison 70 by Ада; the others 0.
QByteArray distinctrecordsfile() {
    QStringList lines = defaultrecordtable();
    lines[1] = QStringLiteral("10");
    lines[2] = QStringLiteral("Ив");
    lines[13] = QStringLiteral("50");
    lines[14] = QStringLiteral("Зоя");
    lines[4] = QStringLiteral("20");
    lines[5] = QStringLiteral("Ян");
    lines[28] = QStringLiteral("100");
    lines[29] = QStringLiteral("Лев");
    lines[31] = QStringLiteral("70");
    lines[32] = QStringLiteral("Ада");
    return recordsfile(lines);
}

// Expects a window just created, because it sends only the keys that lead on from there. It
// returns whether the caption shows the wanted state, so callers wrap it in QVERIFY. Between ends
// a game whose score is still 0, which is no record, so no winner dialog comes up on the way.
bool bringto(GameFixture& game, State state) {
    TForm1& f = game.form();
    switch (state) {
    case State::Fresh:
        return f.Label1->text() == kStart;
    case State::Between:
        game.key(Qt::Key_Return);
        game.key(Qt::Key_Escape);
        return f.Label1->text() == kStart;
    case State::Running:
        game.key(Qt::Key_Return);
        return f.Label1->text() == kStop;
    case State::Paused:
        game.key(Qt::Key_Return);
        game.key(Qt::Key_Pause);
        return f.Label1->text() == kPause;
    }
    // Each case above returns, so only a value outside the enum gets here; it fails the caller's
    // QVERIFY.
    return false;
}

// Carries out one table input through the fixture, as a player would. Clicks go to Label1, keys to
// wherever the fixture sends them, so what has the focus beforehand can matter.
void give(GameFixture& game, Input input) {
    TForm1& f = game.form();
    switch (input) {
    case Input::Enter:
        game.key(Qt::Key_Return);
        break;
    case Input::ShiftEnter:
        game.key(Qt::Key_Return, Qt::ShiftModifier);
        break;
    case Input::KeypadEnter:
        // The modifier goes with the key because that is how Qt marks a key of the numeric pad.
        game.key(Qt::Key_Enter, Qt::KeypadModifier);
        break;
    case Input::Esc:
        game.key(Qt::Key_Escape);
        break;
    case Input::Pause:
        game.key(Qt::Key_Pause);
        break;
    case Input::LeftClick:
        game.click(f.Label1);
        break;
    case Input::RightClick:
        game.click(f.Label1, Qt::RightButton);
        break;
    }
}

// Counts the cells drawn with one letter over the whole board; the board's rows hold one letter
// per cell.
int count(const QStringList& rows, QChar letter) {
    int n = 0;
    for (const QString& row : rows)
        n += static_cast<int>(row.count(letter));
    return n;
}

// Reads the label's text colour from its palette and converts it to TColor, so that it can be
// compared with constants such as clGreen and clLime.
TColor fontcolor(const Label* label) {
    return fromRgb(label->palette().color(QPalette::WindowText).rgb());
}

// The focus may sit on a child instead of the control itself, such as the line edit inside the
// spin box, so a focused descendant counts too. Without any focused widget the answer is false.
bool hasfocus(const QWidget* widget) {
    const QWidget* focus = QApplication::focusWidget();
    return focus && (focus == widget || widget->isAncestorOf(focus));
}

// The H key under the Russian layout: Qt reports the Cyrillic capital ER (no ASCII key).
void russianlayoutH() {
    // The key goes to the focused widget as a real one would. If nothing in the main window has
    // the focus, the window itself gets it, so the event is never sent to a null or foreign
    // widget.
    QWidget* target = QApplication::focusWidget();
    if (!target || !(target == Form1 || Form1->isAncestorOf(target)))
        target = Form1;
    // Qt has no named constant for this letter; for such keys the key code is the Unicode value of
    // the capital letter, while the event's text carries the small one.
    const auto er = static_cast<Qt::Key>(0x0420);
    QTest::sendKeyEvent(QTest::Press, target, er, QStringLiteral("р"), Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, target, er, QStringLiteral("р"), Qt::NoModifier);
}

// Where the focus is in the main window: "window" (the window itself), a control's name,
// or "none".
QString focusname(const TForm1& f) {
    // The result is compared with a name from the test tables, so a mismatch prints where the
    // focus really went.
    const QWidget* focus = QApplication::focusWidget();
    if (focus == &f)
        return QStringLiteral("window");
    const struct {
        const QWidget* control;
        const char* name;
    } controls[] = {{f.CheckBox1, "CheckBox1"}, {f.SpinEdit1, "SpinEdit1"}, {f.Memo2, "Memo2"}};
    for (const auto& c : controls)
        if (hasfocus(c.control))
            return QLatin1String(c.name);
    // A focused widget outside the table is reported by its class name, which keeps it apart from
    // no focus at all.
    return focus ? QString::fromLatin1(focus->metaObject()->className()) : QStringLiteral("none");
}

// Another window is activated and then the main window again, as when a player switches
// programs. (Minimising is left to the real-window tests: offscreen it deactivates nothing.)
bool awayandback(TForm1& f) {
    // The second window lives only in this function. It is destroyed on return, which on the
    // successful path is after the main window has become active again.
    QWidget other;
    other.setWindowTitle(QStringLiteral("another program"));
    other.resize(100, 100);
    other.show();
    other.activateWindow();
    // The main window must really have lost the activation; otherwise activating it again would
    // change nothing and the caller's focus checks would prove nothing.
    if (!QTest::qWaitForWindowActive(&other) || QApplication::activeWindow() == &f)
        return false;
    f.activateWindow();
    return QTest::qWaitForWindowActive(&f);
}

} // namespace

// Lets the enums be stored as test table values by addColumn and read back by QFETCH. The macro
// specialises a Qt template, so it has to stand outside the anonymous namespace and before the
// first use.
Q_DECLARE_METATYPE(State)
Q_DECLARE_METATYPE(Outcome)
Q_DECLARE_METATYPE(Input)

class ControlTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls a test once for each row that its namesake ending in _data has added. Every
    // test builds its own GameFixture, so no game state passes from one row or test to the next
    // and they can run alone or in another order.
    void inputInEachState_data();
    void inputInEachState();
    void pauseTwiceStopsAndResumesTicks();
    void arrowsSetDirectionInEveryState_data();
    void arrowsSetDirectionInEveryState();
    void handlerMatchesVirtualKeyCodes_data();
    void handlerMatchesVirtualKeyCodes();
    void startPreparesTheGame_data();
    void startPreparesTheGame();
    void startWhileRecordsPanelShownOnlyClearsBoard_data();
    void startWhileRecordsPanelShownOnlyClearsBoard();
    void poisonControlsAfterAGame_data();
    void poisonControlsAfterAGame();
    void eachStartResetsLivesAndScore_data();
    void eachStartResetsLivesAndScore();
    void startLabelColourFollowsButtons_data();
    void startLabelColourFollowsButtons();
    void startLabelStaysLimeWhileWinnerDialogIsOpen();
    void startLabelClicks();
    void arrowOnCheckBoxMovesFocusOnly_data();
    void arrowOnCheckBoxMovesFocusOnly();
    void noControlHasFocusDuringAGame();
    void upDownOnFocusedSpinBoxStepAndSteer_data();
    void upDownOnFocusedSpinBoxStepAndSteer();
    void typedPeriodAtGameStart_data();
    void typedPeriodAtGameStart();
    void minimisingDoesNotPause();
    void focusComesBackOnActivation_data();
    void focusComesBackOnActivation();
    void hidingFocusedPanelLeavesFocusOnWindow_data();
    void hidingFocusedPanelLeavesFocusOnWindow();
    void unreadableRecordsFileAtStart_data();
    void unreadableRecordsFileAtStart();
};

// The part of a row's name before the colon is the state, told by what the start label offers
// then. The same input changes its meaning with it: Pause does nothing before a game, pauses a
// running one and resumes a paused one, and a left click starts, ends or does nothing.
void ControlTest::inputInEachState_data() {
    QTest::addColumn<State>("state");
    QTest::addColumn<Input>("input");
    QTest::addColumn<Outcome>("outcome");

    QTest::newRow("start: Enter starts") << State::Fresh << Input::Enter << Outcome::NewGame;
    QTest::newRow("start: Shift+Enter starts")
        << State::Fresh << Input::ShiftEnter << Outcome::NewGame;
    QTest::newRow("start: keypad Enter starts")
        << State::Fresh << Input::KeypadEnter << Outcome::NewGame;
    QTest::newRow("start: left click starts")
        << State::Fresh << Input::LeftClick << Outcome::NewGame;
    QTest::newRow("start: Esc does nothing") << State::Fresh << Input::Esc << Outcome::Nothing;
    QTest::newRow("start: Pause does nothing") << State::Fresh << Input::Pause << Outcome::Nothing;
    QTest::newRow("start: right click does nothing")
        << State::Fresh << Input::RightClick << Outcome::Nothing;

    QTest::newRow("stop: Enter does nothing") << State::Running << Input::Enter << Outcome::Nothing;
    QTest::newRow("stop: Shift+Enter does nothing")
        << State::Running << Input::ShiftEnter << Outcome::Nothing;
    QTest::newRow("stop: Esc ends") << State::Running << Input::Esc << Outcome::Ended;
    QTest::newRow("stop: left click ends") << State::Running << Input::LeftClick << Outcome::Ended;
    QTest::newRow("stop: Pause pauses") << State::Running << Input::Pause << Outcome::Paused;
    QTest::newRow("stop: right click does nothing")
        << State::Running << Input::RightClick << Outcome::Nothing;

    QTest::newRow("pause: Enter does nothing") << State::Paused << Input::Enter << Outcome::Nothing;
    QTest::newRow("pause: Esc does nothing") << State::Paused << Input::Esc << Outcome::Nothing;
    QTest::newRow("pause: left click does nothing")
        << State::Paused << Input::LeftClick << Outcome::Nothing;
    QTest::newRow("pause: right click does nothing")
        << State::Paused << Input::RightClick << Outcome::Nothing;
    QTest::newRow("pause: Pause resumes") << State::Paused << Input::Pause << Outcome::Resumed;
}

// Puts the game in a state, plants values that no start would leave behind, gives one input and
// compares. A new game must wipe the marks; any other outcome must leave them alone apart from
// what that outcome changes.
void ControlTest::inputInEachState() {
    QFETCH(State, state);
    QFETCH(Input, input);
    QFETCH(Outcome, outcome);
    const QByteArray bytes = defaultrecordsfile();
    GameFixture game(&bytes);
    game.create();
    TForm1& f = game.form();
    QVERIFY(bringto(game, state));

    // Marks that a new game would reset and an ended or paused one would keep.
    f.direction = 8;
    // Neither 3 moves nor 3 lives can come from a start, which leaves 0 and 1, so a reset that
    // should not have happened shows up at once.
    f.movecount = 3;
    f.Label4->setText(QStringLiteral("3"));
    f.setbrush(clRed);
    f.paintcell(0, 0);
    f.Label11->hide(); // a game's end shows the records link again
    if (state != State::Fresh)
        f.Timer1->setInterval(450); // a new game sets 600
    // These are taken after the marks and just before the input, so a later difference can only
    // come from the input itself.
    const QStringList boardBefore = game.board();
    const QString captionBefore = f.Label1->text();
    const bool timerBefore = f.Timer1->enabled();
    const int intervalBefore = f.Timer1->interval();
    const bool checkBoxBefore = f.CheckBox1->isEnabled();

    give(game, input);

    // No dialog may open for any row. The ending rows stop a game with score 0, which does not
    // beat the default record of 0, so the winner dialog stays away there too.
    QCOMPARE(game.answerer().seen().size(), 0);
    switch (outcome) {
    // After a start the board holds one head and one piece of food, and the red cell painted above
    // is gone. The direction is 6, right, in place of the planted 8.
    case Outcome::NewGame: {
        QCOMPARE(f.Label1->text(), kStop);
        QVERIFY(f.Timer1->enabled());
        QCOMPARE(f.Timer1->interval(), 600);
        QCOMPARE(f.direction, 6);
        QCOMPARE(f.movecount, 0);
        QCOMPARE(f.Label4->text(), QStringLiteral("1"));
        const QStringList rows = game.board();
        QCOMPARE(count(rows, QLatin1Char('P')), 0);
        QCOMPARE(count(rows, QLatin1Char('H')), 1);
        QCOMPARE(count(rows, QLatin1Char('F')), 1);
        QVERIFY(!f.CheckBox1->isEnabled());
        QVERIFY(!f.Label11->isVisible());
        break;
    }
    // Ending a game stops the timer and opens the controls again, but keeps the lives, direction
    // and interval; those are replaced by the next start, not by the end.
    case Outcome::Ended:
        QCOMPARE(f.Label1->text(), kStart);
        QVERIFY(!f.Timer1->enabled());
        QCOMPARE(f.Timer1->interval(), intervalBefore);
        QCOMPARE(game.board(), boardBefore); // the last picture stays until the next start
        QCOMPARE(f.direction, 8);
        QCOMPARE(f.Label4->text(), QStringLiteral("3"));
        QVERIFY(f.CheckBox1->isEnabled());
        QVERIFY(f.SpinEdit1->isEnabled());
        // The link was hidden among the marks, so its being visible shows that the end of the game
        // brought it back.
        QVERIFY(f.Label11->isVisible());
        break;
    // Pausing and resuming differ only in the caption and in whether the timer is on. The controls
    // stay disabled and the link stays hidden, because a paused game is still a game.
    case Outcome::Paused:
    case Outcome::Resumed:
        QCOMPARE(f.Label1->text(), outcome == Outcome::Paused ? kPause : kStop);
        QCOMPARE(f.Timer1->enabled(), outcome == Outcome::Resumed);
        QCOMPARE(f.Timer1->interval(), intervalBefore);
        QCOMPARE(game.board(), boardBefore);
        QCOMPARE(f.direction, 8);
        QCOMPARE(f.movecount, 3);
        QCOMPARE(f.Label4->text(), QStringLiteral("3"));
        QVERIFY(!f.CheckBox1->isEnabled());
        QVERIFY(!f.Label11->isVisible());
        break;
    // Every mark has to survive. The check box is compared with its earlier state and not with a
    // fixed value, since it is enabled before a game and disabled during one.
    case Outcome::Nothing:
        QCOMPARE(f.Label1->text(), captionBefore);
        QCOMPARE(f.Timer1->enabled(), timerBefore);
        QCOMPARE(f.Timer1->interval(), intervalBefore);
        QCOMPARE(game.board(), boardBefore);
        QCOMPARE(f.direction, 8);
        QCOMPARE(f.movecount, 3);
        QCOMPARE(f.Label4->text(), QStringLiteral("3"));
        QCOMPARE(f.CheckBox1->isEnabled(), checkBoxBefore);
        QVERIFY(!f.Label11->isVisible());
        break;
    }
}

// Checks the timer's enabled flag together with the countdown behind it, as the flag alone would
// not show that ticks have really stopped or started again.
void ControlTest::pauseTwiceStopsAndResumesTicks() {
    const QByteArray bytes = defaultrecordsfile();
    GameFixture game(&bytes);
    game.create();
    TForm1& f = game.form();
    game.key(Qt::Key_Return);
    QCOMPARE(f.Timer1->interval(), 600);
    // A remaining time of zero or more means that a countdown is running; an inactive timer
    // reports -1.
    QVERIFY(f.Timer1->remainingTime() >= 0);

    game.key(Qt::Key_Pause);
    QCOMPARE(f.Label1->text(), kPause);
    QVERIFY(!f.Timer1->enabled());
    QCOMPARE(f.Timer1->interval(), 600);
    QCOMPARE(f.Timer1->remainingTime(), -1); // no system timer runs while paused

    game.key(Qt::Key_Pause);
    QCOMPARE(f.Label1->text(), kStop);
    QVERIFY(f.Timer1->enabled());
    QCOMPARE(f.Timer1->interval(), 600);

    // A resume counts a whole interval afresh: with a long interval, time spent before the
    // pause must not shorten the countdown after it.
    f.Timer1->setInterval(100000);
    // Lets 400 ms of the interval pass before the pause, so that a countdown merely continued
    // could be told from a fresh one.
    QTest::qWait(400);
    game.key(Qt::Key_Pause);
    game.key(Qt::Key_Pause);
    QCOMPARE(f.Label1->text(), kStop);
    QCOMPARE(f.Timer1->interval(), 100000);
    // A continued countdown would have at most 100000 - 400 = 99600 ms left and fail. A fresh one
    // starts at 100000, which leaves 200 ms of slack for a slow machine.
    QVERIFY2(f.Timer1->remainingTime() > 99800,
             qPrintable(QString::number(f.Timer1->remainingTime())));
}

// Directions are numbered like the arrows on a numeric pad: 8 up, 2 down, 4 left, 6 right.
// State::Fresh is left out because the check box has the focus then and an arrow moves the focus
// instead, as arrowOnCheckBoxMovesFocusOnly checks.
void ControlTest::arrowsSetDirectionInEveryState_data() {
    QTest::addColumn<State>("state");
    QTest::addColumn<int>("qtKey");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("direction");

    const struct {
        const char* name;
        State state;
    } states[] = {{"between games", State::Between},
                  {"during a game", State::Running},
                  {"while paused", State::Paused}};
    const struct {
        const char* name;
        int key;
        int direction;
    } arrows[] = {{"Up", Qt::Key_Up, 8},
                  {"Down", Qt::Key_Down, 2},
                  {"Left", Qt::Key_Left, 4},
                  {"Right", Qt::Key_Right, 6}};
    // Crosses the three states with the four arrows, which makes 12 rows; the rows below add
    // modifiers, which must not keep an arrow from steering.
    for (const auto& s : states)
        for (const auto& a : arrows)
            QTest::addRow("%s, %s", s.name, a.name)
                << s.state << a.key << int(Qt::NoModifier) << a.direction;
    QTest::newRow("during a game, Ctrl+Up")
        << State::Running << int(Qt::Key_Up) << int(Qt::ControlModifier) << 8;
    QTest::newRow("during a game, Shift+Left")
        << State::Running << int(Qt::Key_Left) << int(Qt::ShiftModifier) << 4;
    QTest::newRow("during a game, Alt+Down")
        << State::Running << int(Qt::Key_Down) << int(Qt::AltModifier) << 2;
    // A keypad arrow has the same key code as the plain arrow and differs only in its modifier.
    QTest::newRow("during a game, keypad Up")
        << State::Running << int(Qt::Key_Up) << int(Qt::KeypadModifier) << 8;
}

void ControlTest::arrowsSetDirectionInEveryState() {
    QFETCH(State, state);
    QFETCH(int, qtKey);
    QFETCH(int, modifiers);
    QFETCH(int, direction);
    const QByteArray bytes = defaultrecordsfile();
    GameFixture game(&bytes);
    game.create();
    TForm1& f = game.form();
    QVERIFY(bringto(game, state));
    // 0 is no arrow's direction, so the value found afterwards must have been set by the key.
    // Without this, Right would pass unnoticed, since a start already leaves 6.
    f.direction = 0;
    const QString caption = f.Label1->text();
    const bool timer = f.Timer1->enabled();

    game.key(qtKey, Qt::KeyboardModifiers(modifiers));

    QCOMPARE(f.direction, direction);
    // An arrow only steers: it must neither start, stop nor resume a game.
    QCOMPARE(f.Label1->text(), caption);
    QCOMPARE(f.Timer1->enabled(), timer);
}

// The codes are Windows virtual key codes, as the handler takes them. The digit 8 and the numpad 8
// are there to show that typing the number of a direction does not steer.
void ControlTest::handlerMatchesVirtualKeyCodes_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("direction"); // 0: unchanged
    QTest::addColumn<QString>("caption");

    QTest::newRow("37 left") << 37 << 4 << kStop;
    QTest::newRow("38 up") << 38 << 8 << kStop;
    QTest::newRow("39 right") << 39 << 6 << kStop;
    QTest::newRow("40 down") << 40 << 2 << kStop;
    QTest::newRow("27 Esc") << 27 << 0 << kStart;
    QTest::newRow("19 Pause") << 19 << 0 << kPause;
    QTest::newRow("13 Enter during a game") << 13 << 0 << kStop;
    QTest::newRow("0 unknown key") << 0 << 0 << kStop;
    QTest::newRow("104 numpad 8") << 104 << 0 << kStop;
    QTest::newRow("56 digit 8") << 56 << 0 << kStop;
    QTest::newRow("72 H during a game") << 72 << 0 << kStop;
}

// Calls the handler directly, past Qt's key events and the focus, so that it checks only how codes
// map to actions.
void ControlTest::handlerMatchesVirtualKeyCodes() {
    QFETCH(int, code);
    QFETCH(int, direction);
    QFETCH(QString, caption);
    const QByteArray bytes = defaultrecordsfile();
    GameFixture game(&bytes);
    game.create();
    TForm1& f = game.form();
    QVERIFY(bringto(game, State::Running));
    // Makes the table's 0 mean that the handler left the direction alone; the start has just set
    // it to 6.
    f.direction = 0;

    f.FormKeyDown(code);

    QCOMPARE(f.direction, direction);
    QCOMPARE(f.Label1->text(), caption);
    // This is what the row for 72 is about: during a game H must not open the records panel. The
    // other codes must not open it either.
    QVERIFY(!f.Memo2->isVisible());
    QCOMPARE(game.answerer().seen().size(), 0);
}

// The records file gives each setting another score and holder, so the values shown tell which
// setting the start looked up. In the last row the period is 5, yet 70 is expected and not 50,
// because without poison the period does not count.
void ControlTest::startPreparesTheGame_data() {
    QTest::addColumn<bool>("poison");
    QTest::addColumn<int>("period");
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("holder");

    QTest::newRow("poison every 5 moves") << true << 5 << "50"
                                          << "Зоя";
    QTest::newRow("poison every 2 moves") << true << 2 << "20"
                                          << "Ян";
    QTest::newRow("no poison") << false << 5 << "70"
                               << "Ада";
}

// Spoils everything a start has to set, then starts with Enter and checks each value. The interval
// is spoilt too, so the 600 at the end is known to come from the start.
void ControlTest::startPreparesTheGame() {
    QFETCH(bool, poison);
    QFETCH(int, period);
    QFETCH(QString, record);
    QFETCH(QString, holder);
    const QByteArray bytes = distinctrecordsfile();
    GameFixture game(&bytes);
    game.create();
    TForm1& f = game.form();
    // The box is clicked and not set from code, so that whatever hangs on the click runs as it
    // does for a player.
    if (!poison)
        QTest::mouseClick(f.CheckBox1, Qt::LeftButton);
    QCOMPARE(f.CheckBox1->isChecked(), poison);
    f.SpinEdit1->setValue(period);
    // Leftovers that the start must replace.
    game.paintboard({QStringLiteral("PPGGH"), QStringLiteral("..F..")});
    // The old trail has three cells; it must be replaced, not added to.
    game.settrail({QPoint(40, 0), QPoint(60, 0), QPoint(80, 0)});
    f.movecount = 4;
    f.direction = 2;
    f.Label2->setText(QStringLiteral("7"));
    f.Label4->setText(QStringLiteral("0"));
    f.Timer1->setInterval(250);

    game.key(Qt::Key_Return);

    QCOMPARE(game.answerer().seen().size(), 0);
    const QStringList rows = game.board();
    // The head starts at pixel 240, 180. With cells of 20 pixels that is column 240 / 20 = 12 and
    // row 180 / 20 = 9.
    QCOMPARE(rows[9].mid(12, 1), QStringLiteral("H"));
    QCOMPARE(count(rows, QLatin1Char('H')), 1);
    QCOMPARE(count(rows, QLatin1Char('F')), 1);
    // The board is 25 by 20 cells, 500 in all. Less the head and the food, 498 must be empty, so
    // nothing of the old picture may remain.
    QCOMPARE(count(rows, QLatin1Char('.')), 25 * 20 - 2);
    // The trail is a flat list: a heading, then x and y of each cell as separate text items. One
    // cell therefore makes three items.
    QCOMPARE(f.ListBox1.count(), 3);
    QCOMPARE(f.ListBox1.item(0), QStringLiteral("Ходы"));
    QCOMPARE(f.ListBox1.item(1), QStringLiteral("240"));
    QCOMPARE(f.ListBox1.item(2), QStringLiteral("180"));
    QCOMPARE(f.headx, 240);
    QCOMPARE(f.heady, 180);
    QCOMPARE(f.direction, 6);
    QCOMPARE(f.movecount, 0);
    QCOMPARE(f.Label2->text(), QStringLiteral("0"));
    QCOMPARE(f.Label4->text(), QStringLiteral("1"));
    QVERIFY(!f.CheckBox1->isEnabled());
    QVERIFY(!f.SpinEdit1->isEnabled());
    QCOMPARE(f.Label1->text(), kStop);
    QVERIFY(!f.Label11->isVisible());
    QCOMPARE(f.Label10->text(), record);
    QCOMPARE(f.Label7->text(), holder);
    QVERIFY(f.Timer1->enabled());
    QCOMPARE(f.Timer1->interval(), 600);
}

// Covers each way to open the panel that could leave it in another state, and several inputs that
// would start a game if it were closed.
void ControlTest::startWhileRecordsPanelShownOnlyClearsBoard_data() {
    QTest::addColumn<int>("opener"); // 0: H key, 1: Cyrillic ER key, 2: showrec()
    QTest::addColumn<Input>("input");

    QTest::newRow("opened with H, Enter") << 0 << Input::Enter;
    QTest::newRow("opened with H, left click") << 0 << Input::LeftClick;
    QTest::newRow("opened with the Russian layout's H, Enter") << 1 << Input::Enter;
    QTest::newRow("opened by showrec, Enter") << 2 << Input::Enter;
    QTest::newRow("opened by showrec, Shift+Enter") << 2 << Input::ShiftEnter;
}

// With the records panel open, an input that would start a game just empties the board. The lives,
// direction, caption, timer and controls must all stay as they were between games.
void ControlTest::startWhileRecordsPanelShownOnlyClearsBoard() {
    QFETCH(int, opener);
    QFETCH(Input, input);
    const QByteArray bytes = defaultrecordsfile();
    GameFixture game(&bytes);
    game.create();
    TForm1& f = game.form();
    QVERIFY(bringto(game, State::Between));
    game.paintboard({QStringLiteral("GGGH"), QStringLiteral(".F..P")});
    // 0 lives and direction 4 differ from the 1 and 6 of a start, so a start that went only part
    // of the way would be seen.
    f.Label4->setText(QStringLiteral("0"));
    f.direction = 4;
    if (opener == 0)
        game.key(Qt::Key_H);
    else if (opener == 1)
        russianlayoutH();
    else
        f.showrec();
    QVERIFY(f.Memo2->isVisible());

    give(game, input);

    QCOMPARE(game.answerer().seen().size(), 0);
    // No head or food may be drawn: each row must be 25 empty cells.
    for (const QString& row : game.board())
        QCOMPARE(row, QString(25, QLatin1Char('.')));
    QCOMPARE(f.Label1->text(), kStart);
    QVERIFY(!f.Timer1->enabled());
    QVERIFY(f.Memo2->isVisible());
    QVERIFY(f.CheckBox1->isEnabled());
    QVERIFY(f.SpinEdit1->isEnabled());
    QVERIFY(f.Label11->isVisible());
    QCOMPARE(f.Label4->text(), QStringLiteral("0"));
    QCOMPARE(f.direction, 4);
    // Once the panel is closed the same input starts a game.
    f.showrec();
    // The same call that opens the panel closes it when it is open, so showrec is a toggle.
    QVERIFY(!f.Memo2->isVisible());
    give(game, input);
    QCOMPARE(f.Label1->text(), kStop);
}

// Crosses both poison settings with both ways to stop a game, as each way must restore the
// controls alike.
void ControlTest::poisonControlsAfterAGame_data() {
    QTest::addColumn<bool>("poison");
    QTest::addColumn<Input>("stop");

    QTest::newRow("poison mode, Esc") << true << Input::Esc;
    QTest::newRow("poison mode, click") << true << Input::LeftClick;
    QTest::newRow("no poison, Esc") << false << Input::Esc;
    QTest::newRow("no poison, click") << false << Input::LeftClick;
}

// During a game both poison controls are disabled. Afterwards the check box always comes back, but
// the spin box only when poison is on, since a period means nothing without it.
void ControlTest::poisonControlsAfterAGame() {
    QFETCH(bool, poison);
    QFETCH(Input, stop);
    const QByteArray bytes = defaultrecordsfile();
    GameFixture game(&bytes);
    game.create();
    TForm1& f = game.form();
    QVERIFY(f.SpinEdit1->isEnabled());
    if (!poison) {
        QTest::mouseClick(f.CheckBox1, Qt::LeftButton);
        QVERIFY(!f.CheckBox1->isChecked());
        QVERIFY(!f.SpinEdit1->isEnabled());
    }

    give(game, Input::Enter);
    QVERIFY(!f.CheckBox1->isEnabled());
    QVERIFY(!f.SpinEdit1->isEnabled());
    give(game, stop);

    QCOMPARE(f.Label1->text(), kStart);
    QVERIFY(f.CheckBox1->isEnabled());
    QCOMPARE(f.CheckBox1->isChecked(), poison);
    // Compares with the setting and not with true: enabling both controls blindly at the end of a
    // game would fail the rows without poison.
    QCOMPARE(f.SpinEdit1->isEnabled(), poison);

    // The check box's click keeps switching the spin box.
    QTest::mouseClick(f.CheckBox1, Qt::LeftButton);
    QCOMPARE(f.CheckBox1->isChecked(), !poison);
    QCOMPARE(f.SpinEdit1->isEnabled(), !poison);
}

// A game can end with lives left over or with none, and the next start must give 1 life and score
// 0 in both cases.
void ControlTest::eachStartResetsLivesAndScore_data() {
    QTest::addColumn<bool>("byWall"); // the last game ended on its last life, or by Esc

    QTest::newRow("last game stopped with Esc, lives and score left") << false;
    QTest::newRow("last game lost its last life at the wall") << true;
}

// The score and lives of the ended game stay on show until the next start; the checks before the
// second Enter make sure that there is something to reset.
void ControlTest::eachStartResetsLivesAndScore() {
    QFETCH(bool, byWall);
    const QByteArray bytes = distinctrecordsfile(); // record 50: a score of 12 is no record
    GameFixture game(&bytes);
    game.create();
    TForm1& f = game.form();
    game.key(Qt::Key_Return);
    f.Label2->setText(QStringLiteral("12"));
    if (byWall) {
        game.paintboard({});
        f.setbrush(clLime);
        // 480 / 20 = 24 is the last of the columns 0 to 24, so with direction 6 the next tick runs
        // into the wall.
        f.paintcell(480, 180);
        game.settrail({QPoint(480, 180)});
        f.direction = 6;
        // The answer has to be queued before the tick, because the message box opens inside that
        // call and waits there to be closed.
        game.answerer().click(QStringLiteral("OK"));
        f.Timer1Timer();
        QCOMPARE(game.answerer().seen().size(), 1);
        // The start gave one life, and the wall takes it, which ends the game.
        QCOMPARE(f.Label4->text(), QStringLiteral("0"));
    } else {
        f.Label4->setText(QStringLiteral("4"));
        game.key(Qt::Key_Escape);
        QCOMPARE(f.Label4->text(), QStringLiteral("4"));
    }
    QCOMPARE(f.Label1->text(), kStart);
    QCOMPARE(f.Label2->text(), QStringLiteral("12"));

    game.key(Qt::Key_Return);

    QCOMPARE(f.Label1->text(), kStop);
    QCOMPARE(f.Label4->text(), QStringLiteral("1"));
    QCOMPARE(f.Label2->text(), QStringLiteral("0"));
}

// The colour must follow any button in any state, including presses that do nothing to the game.
// The left button before a game also starts one, and the colour must still come back.
void ControlTest::startLabelColourFollowsButtons_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<State>("state");

    QTest::newRow("left button, before a game") << int(Qt::LeftButton) << State::Fresh;
    QTest::newRow("right button, before a game") << int(Qt::RightButton) << State::Fresh;
    QTest::newRow("middle button, before a game") << int(Qt::MiddleButton) << State::Fresh;
    QTest::newRow("right button, during a game") << int(Qt::RightButton) << State::Running;
    QTest::newRow("left button, while paused") << int(Qt::LeftButton) << State::Paused;
}

// The label is lime exactly while a button is held on it and green otherwise, whether or not the
// press turns into a click.
void ControlTest::startLabelColourFollowsButtons() {
    QFETCH(int, button);
    QFETCH(State, state);
    const QByteArray bytes = defaultrecordsfile();
    GameFixture game(&bytes);
    game.create();
    TForm1& f = game.form();
    QVERIFY(bringto(game, state));
    QCOMPARE(fontcolor(f.Label1), clGreen);
    const QPoint centre = f.Label1->rect().center();

    QTest::mousePress(f.Label1, Qt::MouseButton(button), Qt::NoModifier, centre);
    QCOMPARE(fontcolor(f.Label1), clLime);
    QTest::mouseRelease(f.Label1, Qt::MouseButton(button), Qt::NoModifier, centre);
    QCOMPARE(fontcolor(f.Label1), clGreen);

    // Held and let go outside the label: lime until the release all the same.
    QTest::mousePress(f.Label1, Qt::MouseButton(button), Qt::NoModifier, centre);
    QCOMPARE(fontcolor(f.Label1), clLime);
    QTest::mouseRelease(f.Label1, Qt::MouseButton(button), Qt::NoModifier, QPoint(200, 100));
    QCOMPARE(fontcolor(f.Label1), clGreen);
}

// The click that ends the game runs inside the label's handling of the mouse release. The winner
// dialog opens from there and holds everything up, so the label turns green only once the dialog
// is closed.
void ControlTest::startLabelStaysLimeWhileWinnerDialogIsOpen() {
    const QByteArray bytes = defaultrecordsfile();
    GameFixture game(&bytes);
    game.create();
    TForm1& f = game.form();
    game.click(f.Label1);
    QCOMPARE(f.Label1->text(), kStop);
    f.Label2->setText(QStringLiteral("3")); // beats the record 0

    // Black is neither of the label's colours, so the comparison below also fails if the dialog
    // never opened and the callback never ran.
    TColor colourDuringDialog = clBlack;
    // Has to be registered before the click, which does not return until the dialog has been
    // closed. The callback fills in a name and presses the button, or the test would hang there.
    game.answerer().act([&](QWidget* box) {
        colourDuringDialog = fontcolor(f.Label1);
        QCOMPARE(box, static_cast<QWidget*>(Form2));
        Form2->Edit1->setText(QStringLiteral("Ева"));
        Form2->Button1->click();
    });
    // Score 3 beats the record 0, so this click both stops the game and opens the dialog.
    game.click(f.Label1);

    QCOMPARE(game.answerer().seen().size(), 1);
    QCOMPARE(colourDuringDialog, clLime);
    QCOMPARE(fontcolor(f.Label1), clGreen);
    QCOMPARE(f.Label1->text(), kStart);
    QCOMPARE(f.Label10->text(), QStringLiteral("3"));
}

// Goes through one game with good clicks and false ones in turn, so each false click is tried both
// where a click would start a game and where it would stop it.
void ControlTest::startLabelClicks() {
    const QByteArray bytes = defaultrecordsfile();
    GameFixture game(&bytes);
    game.create();
    TForm1& f = game.form();
    const QPoint centre = f.Label1->rect().center();
    // Lies 30 pixels beyond the label's lower right corner, whatever size the label has.
    const QPoint outside(f.Label1->width() + 30, f.Label1->height() + 30);

    // Pressed on the label, released outside it: no click.
    QTest::mousePress(f.Label1, Qt::LeftButton, Qt::NoModifier, centre);
    // The release is still sent to the label, as Qt does for the widget where the button went
    // down, only with a position outside it. The label itself must see that this is no click.
    QTest::mouseRelease(f.Label1, Qt::LeftButton, Qt::NoModifier, outside);
    QCOMPARE(f.Label1->text(), kStart);
    QVERIFY(!f.Timer1->enabled());

    game.click(f.Label1, Qt::RightButton);
    QCOMPARE(f.Label1->text(), kStart);

    game.click(f.Label1);
    QCOMPARE(f.Label1->text(), kStop);
    QVERIFY(f.Timer1->enabled());

    // The same slip during a game must not stop it.
    QTest::mousePress(f.Label1, Qt::LeftButton, Qt::NoModifier, centre);
    QTest::mouseRelease(f.Label1, Qt::LeftButton, Qt::NoModifier, outside);
    QCOMPARE(f.Label1->text(), kStop);

    game.click(f.Label1, Qt::RightButton);
    QCOMPARE(f.Label1->text(), kStop);

    game.click(f.Label1);
    QCOMPARE(f.Label1->text(), kStart);
    QVERIFY(!f.Timer1->enabled());

    // A double click is one click: it starts a game and does not stop it again.
    QTest::mousePress(f.Label1, Qt::LeftButton, Qt::NoModifier, centre);
    QTest::mouseRelease(f.Label1, Qt::LeftButton, Qt::NoModifier, centre);
    // The label gets a second release after this event. If that counted as a click, the game just
    // started would be stopped and the caption would be back at kStart.
    QTest::mouseDClick(f.Label1, Qt::LeftButton, Qt::NoModifier, centre);
    QTest::mouseRelease(f.Label1, Qt::LeftButton, Qt::NoModifier, centre);
    QCOMPARE(f.Label1->text(), kStop);
    QCOMPARE(game.answerer().seen().size(), 0);
}

// All four arrows lead to the spin box, as it is where the focus goes from the check box in either
// direction.
void ControlTest::arrowOnCheckBoxMovesFocusOnly_data() {
    QTest::addColumn<int>("qtKey");

    QTest::newRow("Right") << int(Qt::Key_Right);
    QTest::newRow("Down") << int(Qt::Key_Down);
    QTest::newRow("Left") << int(Qt::Key_Left);
    QTest::newRow("Up") << int(Qt::Key_Up);
}

// Before the first game the check box has the focus and uses up the arrows itself, so they never
// reach the game and the direction keeps its initial 0.
void ControlTest::arrowOnCheckBoxMovesFocusOnly() {
    QFETCH(int, qtKey);
    const QByteArray bytes = defaultrecordsfile();
    GameFixture game(&bytes);
    game.create();
    TForm1& f = game.form();
    QCOMPARE(QApplication::focusWidget(), f.CheckBox1);

    game.key(qtKey);

    QVERIFY(hasfocus(f.SpinEdit1));
    QCOMPARE(f.direction, 0);
    QCOMPARE(f.SpinEdit1->Value(), 5); // the key went no further than the focus move
    QVERIFY(f.CheckBox1->isChecked());
    QCOMPARE(f.Label1->text(), kStart);
}

// The start disables the check box that had the focus. The focus must then go to the window
// itself, because on another control the arrows would move the focus or change a value instead of
// steering.
void ControlTest::noControlHasFocusDuringAGame() {
    const QByteArray bytes = defaultrecordsfile();
    GameFixture game(&bytes);
    game.create();
    TForm1& f = game.form();
    QCOMPARE(QApplication::focusWidget(), f.CheckBox1);
    game.key(Qt::Key_Return);
    QWidget* focus = QApplication::focusWidget();
    QVERIFY2(focus == &f, focus ? focus->metaObject()->className() : "no focus widget");

    // Every key reaches the handler: the arrows no longer move the focus.
    const struct {
        int key;
        int direction;
    } steps[] = {{Qt::Key_Up, 8}, {Qt::Key_Left, 4}, {Qt::Key_Down, 2}, {Qt::Key_Right, 6}};
    for (const auto& s : steps) {
        game.key(s.key);
        QCOMPARE(f.direction, s.direction);
    }
    game.key(Qt::Key_Escape);
    QCOMPARE(f.Label1->text(), kStart);
    // After the game the focus stays off the controls, so the arrows still steer.
    game.key(Qt::Key_Up);
    // Enabling the controls again must not give the focus back to them; the unchanged 5 shows that
    // the spin box did not get the key.
    QCOMPARE(f.direction, 8);
    QCOMPARE(f.SpinEdit1->Value(), 5);
}

// Up at 10 and Down at 1 cannot move the value any further but must still steer, so the key has to
// reach the game even when the box has nothing to do with it.
void ControlTest::upDownOnFocusedSpinBoxStepAndSteer_data() {
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("qtKey");
    QTest::addColumn<int>("after");
    QTest::addColumn<int>("direction");

    QTest::newRow("Up from 5") << 5 << int(Qt::Key_Up) << 6 << 8;
    QTest::newRow("Down from 5") << 5 << int(Qt::Key_Down) << 4 << 2;
    QTest::newRow("Up at the top, 10") << 10 << int(Qt::Key_Up) << 10 << 8;
    QTest::newRow("Down at the bottom, 1") << 1 << int(Qt::Key_Down) << 1 << 2;
    QTest::newRow("Left leaves the value") << 5 << int(Qt::Key_Left) << 5 << 4;
    QTest::newRow("Right leaves the value") << 5 << int(Qt::Key_Right) << 5 << 6;
}

// Unlike on the check box, an arrow on the spin box does two things: the box steps its value and
// the window still sets the direction.
void ControlTest::upDownOnFocusedSpinBoxStepAndSteer() {
    QFETCH(int, before);
    QFETCH(int, qtKey);
    QFETCH(int, after);
    QFETCH(int, direction);
    const QByteArray bytes = defaultrecordsfile();
    GameFixture game(&bytes);
    game.create();
    TForm1& f = game.form();
    f.SpinEdit1->setValue(before);
    // One Tab leads from the check box, focused when the window opens, to the spin box.
    game.key(Qt::Key_Tab);
    QVERIFY(hasfocus(f.SpinEdit1));
    f.direction = 0;

    game.key(qtKey);

    QCOMPARE(f.direction, direction);
    QCOMPARE(f.SpinEdit1->Value(), after);
    QVERIFY(hasfocus(f.SpinEdit1));
    QCOMPARE(f.Label1->text(), kStart);
}

// The record column shows which period the game took from the text, as each period has its own
// score in the file: 20 means 2 and 100 means 10. A number out of range is corrected in the box,
// while text that is no number stays and counts as 1.
void ControlTest::typedPeriodAtGameStart_data() {
    QTest::addColumn<QString>("typed"); // "" is Backspace on the selected text
    QTest::addColumn<QString>("shown"); // the spin box's text during and after the game
    QTest::addColumn<QString>("record");

    QTest::newRow("+5 stays +5, period 5") << "+5"
                                           << "+5"
                                           << "50";
    QTest::newRow("02 stays 02, period 2") << "02"
                                           << "02"
                                           << "20";
    QTest::newRow("15 shows 10, period 10") << "15"
                                            << "10"
                                            << "100";
    QTest::newRow("0 shows 1, period 1") << "0"
                                         << "1"
                                         << "10";
    QTest::newRow("minus alone stays, period 1") << "-"
                                                 << "-"
                                                 << "10";
    QTest::newRow("empty stays empty, period 1") << ""
                                                 << ""
                                                 << "10";
}

// Types a period and starts the game from inside the box, without leaving it first, so the start
// itself has to settle what the text means.
void ControlTest::typedPeriodAtGameStart() {
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, record);
    const QByteArray bytes = distinctrecordsfile();
    GameFixture game(&bytes);
    game.create();
    TForm1& f = game.form();
    // The typed text is read from the line edit inside the box, since the value alone could not
    // tell +5 or 02 from 5 or 2.
    QLineEdit* edit = f.SpinEdit1->findChild<QLineEdit*>();
    f.SpinEdit1->setFocus(Qt::TabFocusReason);
    QVERIFY(hasfocus(f.SpinEdit1));
    f.SpinEdit1->selectAll();
    if (typed.isEmpty())
        game.key(Qt::Key_Backspace);
    else
        QTest::keyClicks(f.SpinEdit1, typed);
    // Nothing is corrected while typing: 15 is still 15 here and becomes 10 only at the start.
    QCOMPARE(edit->text(), typed);

    // Enter in the box starts the game, which disables the box: the record shown is the one
    // of the period the box reads.
    game.key(Qt::Key_Return);
    QCOMPARE(f.Label1->text(), kStop);
    QVERIFY(!f.SpinEdit1->isEnabled());
    QCOMPARE(edit->text(), shown);
    QCOMPARE(f.Label10->text(), record);

    game.key(Qt::Key_Escape);
    QCOMPARE(f.Label1->text(), kStart);
    QVERIFY(f.SpinEdit1->isEnabled());
    // Enabling the box again must not tidy the text, so 02 or an empty box looks the same after
    // the game.
    QCOMPARE(edit->text(), shown);
    QCOMPARE(game.answerer().seen().size(), 0);
}

// Takes the activation away as well as minimising, because offscreen the minimising alone
// deactivates nothing. The game must go on ticking through both.
void ControlTest::minimisingDoesNotPause() {
    const QByteArray bytes = defaultrecordsfile();
    GameFixture game(&bytes);
    game.create();
    TForm1& f = game.form();
    game.key(Qt::Key_Return);
    QWidget other;
    other.show();
    other.activateWindow();
    f.showMinimized();
    // Lets the window changes be delivered before the checks; otherwise a pause caused by them
    // could come too late to be seen.
    QCoreApplication::processEvents();
    QCOMPARE(f.Label1->text(), kStop);
    QVERIFY(f.Timer1->enabled());
    QVERIFY(f.Timer1->remainingTime() >= 0);
}

// The window must have the focus back exactly where it was. When the window itself had it, no
// control may pick it up on activation.
void ControlTest::focusComesBackOnActivation_data() {
    QTest::addColumn<QString>("before"); // what has the focus: set up as the row says
    QTest::addColumn<QString>("focus");  // where the focus is after the window is back

    QTest::newRow("after a game") << "after a game"
                                  << "window";
    QTest::newRow("during a game") << "during a game"
                                   << "window";
    QTest::newRow("check box focused") << "check box"
                                       << "CheckBox1";
    QTest::newRow("spin box focused") << "spin box"
                                      << "SpinEdit1";
    QTest::newRow("records panel focused") << "panel"
                                           << "Memo2";
}

// The check box row needs no branch below, because a fresh window already has the focus there.
void ControlTest::focusComesBackOnActivation() {
    QFETCH(QString, before);
    QFETCH(QString, focus);
    const QByteArray bytes = defaultrecordsfile();
    GameFixture game(&bytes);
    game.create();
    TForm1& f = game.form();
    if (before == QLatin1String("after a game")) {
        QVERIFY(bringto(game, State::Between));
    } else if (before == QLatin1String("during a game")) {
        QVERIFY(bringto(game, State::Running));
    } else if (before == QLatin1String("spin box")) {
        game.key(Qt::Key_Tab);
    } else if (before == QLatin1String("panel")) {
        game.key(Qt::Key_H);
        QVERIFY(f.Memo2->isVisible());
        // The click goes to the viewport, the child widget that receives the mouse inside a text
        // panel.
        QTest::mouseClick(f.Memo2->viewport(), Qt::LeftButton);
    }
    // Checks the preparation first, so that a failure after the switch is known to come from the
    // switch.
    QCOMPARE(focusname(f), focus);

    QVERIFY(awayandback(f));

    QCOMPARE(focusname(f), focus);
    QCOMPARE(f.SpinEdit1->Value(), 5);
    QVERIFY(f.CheckBox1->isChecked());
    // The rest concerns only the rows where the window has the focus. On a focused control, Down
    // and Space would rightly act on that control.
    if (focus != QLatin1String("window"))
        return;
    // The keys of the issue: two Down presses and Space neither move the focus, step the
    // spin box nor untick poison mode; they reach the game, and the ticks go on in a game.
    f.direction = 0;
    game.key(Qt::Key_Down);
    game.key(Qt::Key_Down);
    game.key(Qt::Key_Space);
    QCOMPARE(f.direction, 2);
    QCOMPARE(focusname(f), focus);
    QCOMPARE(f.SpinEdit1->Value(), 5);
    QVERIFY(f.CheckBox1->isChecked());
    if (before == QLatin1String("during a game")) {
        QCOMPARE(f.Label1->text(), kStop);
        QVERIFY(f.Timer1->enabled());
    }
}

// Crosses ways of focusing the panel with ways of hiding it. The last row hides a panel that never
// had the focus, where nothing about the focus may change.
void ControlTest::hidingFocusedPanelLeavesFocusOnWindow_data() {
    QTest::addColumn<QString>("reach"); // how the panel got the focus
    QTest::addColumn<QString>("hide");  // how it is hidden

    QTest::newRow("clicked, H") << "click"
                                << "H";
    QTest::newRow("clicked, Russian layout's H") << "click"
                                                 << "ER";
    QTest::newRow("clicked, the records link") << "click"
                                               << "link";
    QTest::newRow("Tab, H") << "tab"
                            << "H";
    QTest::newRow("Tab, the records link") << "tab"
                                           << "link";
    QTest::newRow("not focused, H") << "none"
                                    << "H";
}

// Hiding a focused widget makes Qt look for another one to focus. Here it must be the window, not
// the check box or spin box, or the next arrows would change the settings instead of steering.
void ControlTest::hidingFocusedPanelLeavesFocusOnWindow() {
    QFETCH(QString, reach);
    QFETCH(QString, hide);
    const QByteArray bytes = defaultrecordsfile();
    GameFixture game(&bytes);
    game.create();
    TForm1& f = game.form();
    QVERIFY(bringto(game, State::Between)); // the focus is on the window
    game.key(Qt::Key_H);
    QVERIFY(f.Memo2->isVisible());
    if (reach == QLatin1String("click")) {
        QTest::mouseClick(f.Memo2->viewport(), Qt::LeftButton);
    } else if (reach == QLatin1String("tab")) {
        // From the window: the check box, the spin box, then the panel.
        for (int i = 0; i < 3; ++i)
            game.key(Qt::Key_Tab);
    }
    // Opening the panel does not focus it, so without a click or Tab the window still has the
    // focus.
    QCOMPARE(focusname(f), reach == QLatin1String("none") ? "window" : "Memo2");

    if (hide == QLatin1String("H"))
        game.key(Qt::Key_H);
    else if (hide == QLatin1String("ER"))
        russianlayoutH();
    else
        game.click(f.Label11);

    QVERIFY(!f.Memo2->isVisible());
    QCOMPARE(focusname(f), QStringLiteral("window"));
    f.direction = 0;
    game.key(Qt::Key_Down);
    game.key(Qt::Key_Down);
    game.key(Qt::Key_Space);
    // Steering and the unchanged 5 and tick below show together that the keys went to the game and
    // to no control.
    QCOMPARE(f.direction, 2);
    QCOMPARE(focusname(f), QStringLiteral("window"));
    QCOMPARE(f.SpinEdit1->Value(), 5);
    QVERIFY(f.CheckBox1->isChecked());
    // H shows the panel again; the focus stays on the window.
    game.key(Qt::Key_H);
    QVERIFY(f.Memo2->isVisible());
    QCOMPARE(focusname(f), QStringLiteral("window"));
}

// The start fails halfway, so the rows try each way out of that state, with the interval either
// untouched or left over from an earlier game.
void ControlTest::unreadableRecordsFileAtStart_data() {
    QTest::addColumn<bool>("gameBefore"); // a game that left the interval at 450 came first
    QTest::addColumn<Input>("next");

    QTest::newRow("first game, then Esc") << false << Input::Esc;
    QTest::newRow("first game, then a click") << false << Input::LeftClick;
    QTest::newRow("first game, then Pause") << false << Input::Pause;
    QTest::newRow("after a faster game, then Pause") << true << Input::Pause;
    QTest::newRow("after a faster game, then Esc") << true << Input::Esc;
}

// The records file becomes unreadable after the window has been created, so the start is what
// meets the error. The game is then left half started: the caption, controls, lives and score are
// those of a game, but the timer is off.
void ControlTest::unreadableRecordsFileAtStart() {
    QFETCH(bool, gameBefore);
    QFETCH(Input, next);
    const QByteArray bytes = defaultrecordsfile();
    GameFixture game(&bytes);
    game.create();
    TForm1& f = game.form();
    if (gameBefore) {
        game.key(Qt::Key_Return);
        f.Timer1->setInterval(450);
        game.key(Qt::Key_Escape);
        QCOMPARE(f.Label1->text(), kStart);
    }
    // The start breaks off before it sets the interval, so the earlier one remains: 450 after the
    // faster game, otherwise the 600 a new window has.
    const int interval = gameBefore ? 450 : 600;
    // A folder in the file's place cannot be read, for root too.
    QVERIFY(QFile::remove(game.path(QStringLiteral("players.dat"))));
    // Works only once the file is gone, as a folder cannot be made under a name in use.
    QVERIFY(QDir().mkdir(game.path(QStringLiteral("players.dat"))));

    // Queued before the Enter, since the error box opens during the start and waits for its
    // button.
    game.answerer().click(QStringLiteral("OK"));
    game.key(Qt::Key_Return);

    const auto& seen = game.answerer().seen();
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen[0].title, QStringLiteral("Velmora"));
    QCOMPARE(seen[0].icon, int(QMessageBox::Critical));
    QCOMPARE(seen[0].text, QStringLiteral("Cannot open file players.dat."));
    QCOMPARE(seen[0].buttons, QStringList{QStringLiteral("OK")});
    QCOMPARE(f.Label1->text(), kStop);
    QVERIFY(!f.CheckBox1->isEnabled());
    QVERIFY(!f.SpinEdit1->isEnabled());
    QVERIFY(!f.Label11->isVisible());
    // The timer being off is what separates this state from a running game; the caption is the
    // same in both.
    QVERIFY(!f.Timer1->enabled());
    QCOMPARE(f.Timer1->interval(), interval);
    QCOMPARE(f.Label4->text(), QStringLiteral("1"));
    QCOMPARE(f.Label2->text(), QStringLiteral("0"));

    give(game, next);

    QCOMPARE(game.answerer().seen().size(), 1);
    // With the timer off, Pause switches it on and the caption stays kStop, so the game then runs
    // at the interval left over. Esc brings this row to the same end as the others.
    if (next == Input::Pause) {
        QCOMPARE(f.Label1->text(), kStop);
        QVERIFY(f.Timer1->enabled());
        QCOMPARE(f.Timer1->interval(), interval);
        game.key(Qt::Key_Escape);
    } else {
        QVERIFY(!f.Timer1->enabled());
    }
    QCOMPARE(f.Label1->text(), kStart);
    QVERIFY(!f.Timer1->enabled());
    QVERIFY(f.CheckBox1->isEnabled());
    QVERIFY(f.SpinEdit1->isEnabled());
    QVERIFY(f.Label11->isVisible());
    // Still just the one box: neither going on nor ending the game reports the error again.
    QCOMPARE(game.answerer().seen().size(), 1);
}

// Supplies a main function with a QApplication, which widgets need. The include after it brings in
// the code moc generates, needed here because the class with Q_OBJECT is declared in a source
// file.
QTEST_MAIN(ControlTest)
#include "test_control.moc"

// Checks the game tick on the real main window: moves, food, poison, walls, self-bites, the
// teal mark, speed and lives, each from a board picture to the picture it must leave.
#include "common/gamefixture.h"
#include "support/label.h"
#include "support/spinedit.h"
#include "support/ticktimer.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QMessageBox>
#include <QTest>
#include <utility>

namespace {

// Label1 reads kStop while a game runs and kStart once it has ended. The three longer texts are
// compared letter for letter with what the message box shows, so a change of wording in the game
// has to be made here too.
const QString kStart = QStringLiteral("Старт");
const QString kStop = QStringLiteral("Стоп");
const QString kWall = QStringLiteral("Сотрясение мозга вследствие столкновения со стеной");
const QString kSelf = QStringLiteral("Вы съели себя");
const QString kPoison = QStringLiteral("Отравление из-за недоброкачественных продуктов");

// A cell by column and row, as the board's pixel coordinates of its top-left corner.
QPoint cell(int column, int row) {
    // Cells are 20 pixels square, so the board of 25 by 20 cells has corners from (0, 0) to (480,
    // 380). For example, cell(13, 9) is the point (260, 180).
    return QPoint(20 * column, 20 * row);
}

// A board picture of 20 rows of 25 letters: every cell is fill except in the given rows,
// which are padded with fill to 25 letters.
QStringList pic(std::initializer_list<std::pair<int, const char*>> rows, char fill = '.') {
    // With 'P' as fill the board is full of poison except where a row says otherwise. The cases
    // use this to leave one empty cell or none, which makes the random choice of a cell
    // predictable.
    QStringList picture(20, QString(25, QLatin1Char(fill)));
    for (const auto& [row, letters] : rows) {
        QString text = QString::fromLatin1(letters);
        // Padding goes on the right, so the letters' positions are column numbers: "...GH" puts G
        // in column 3 and H in column 4. A row may have at most 25 letters and its number must be
        // 0 to 19, because nothing here cuts or checks them.
        picture[row] = text + QString(25 - text.size(), QLatin1Char(fill));
    }
    return picture;
}

// One tick rule: the game before, the ticks to run, and what must hold afterwards.
struct TickCase {
    bool fromstart = false; // run from the state startplay leaves; the fields below are unused
    QStringList before = pic({});
    // Tail first, head last. A plain move drops the first entry and appends the new head, and
    // growing only appends. A cell bitten by the snake is listed twice.
    QList<QPoint> trail{};
    // Directions are laid out as on a numeric keypad: 8 is up, 2 down, 4 left and 6 right.
    int direction = 6;
    QString turns{}; // direction digit per tick, used cyclically; '.' keeps the direction
    QString lives = QStringLiteral("1");
    QString score = QStringLiteral("0");
    // poison and period go to startgame for each case, including one with fromstart set, because
    // the player chooses them before the game begins.
    bool poison = false;
    int period = 5;
    // Ticks counted since poison was last due. In poison mode the count returns to 0 when it
    // reaches period; with poison off it simply goes on rising.
    int movecount = 0;
    int interval = 600;
    int ticks = 1;

    QStringList after{};
    // These two counts cover random placement, where the cell is not known in advance. When just
    // one cell can be chosen, the after picture names it and the count stays 0.
    int newfood = 0;   // food cells placed on cells that are empty in both pictures
    int newpoison = 0; // poison cells placed likewise
    QList<QPoint> trailafter{};
    QPoint head{};
    QString livesafter{};
    QString scoreafter{};
    int movecountafter = 0;
    bool running = true; // the timer still enabled
    QString caption = QStringLiteral("Стоп");
    int intervalafter = 600;
    // Box texts in the order shown. Their number also decides how many presses of OK tickRules
    // prepares.
    QStringList messages{};
};

// Empty when actual equals expected, apart from exactly newfood 'F' and newpoison 'P' cells on
// cells that are '.' in both before and expected; otherwise a description with both pictures.
QString boardmismatch(const QStringList& actual, const QStringList& before,
                      const QStringList& expected, int newfood, int newpoison) {
    int food = 0;
    int poison = 0;
    QStringList problems;
    for (int r = 0; r < 20; ++r) {
        for (int c = 0; c < 25; ++c) {
            const QChar a = actual[r][c];
            const QChar e = expected[r][c];
            if (a == e)
                continue;
            // A cell that was occupied before the ticks gets no such allowance, even if it is
            // expected to be empty now. Poison on the cell the tail has just left is therefore
            // reported, unless the after picture has a P there.
            const bool wasEmpty = e == QLatin1Char('.') && before[r][c] == QLatin1Char('.');
            if (wasEmpty && a == QLatin1Char('F'))
                ++food;
            else if (wasEmpty && a == QLatin1Char('P'))
                ++poison;
            else
                problems << QStringLiteral("cell (%1, %2) is %3, expected %4")
                                .arg(20 * c)
                                .arg(20 * r)
                                .arg(a)
                                .arg(e);
        }
    }
    if (food != newfood)
        problems << QStringLiteral("%1 new food cells, expected %2").arg(food).arg(newfood);
    if (poison != newpoison)
        problems << QStringLiteral("%1 new poison cells, expected %2").arg(poison).arg(newpoison);
    // An empty string means a match; tickRules tests for that and prints any other text as the
    // failure message.
    if (problems.isEmpty())
        return QString();
    return problems.join(QLatin1Char('\n')) + QStringLiteral("\nactual:\n") +
           actual.join(QLatin1Char('\n')) + QStringLiteral("\nexpected:\n") +
           expected.join(QLatin1Char('\n'));
}

// Every box shown must be the game's plain message box.
void checkplainboxes(const QList<SeenBox>& seen) {
    // A failing QCOMPARE returns from this helper only. The test is then marked as failed, but the
    // calling test function carries on with its next line.
    for (const SeenBox& box : seen) {
        QCOMPARE(box.title, QStringLiteral("Velmora"));
        QCOMPARE(box.icon, int(QMessageBox::NoIcon));
        QCOMPARE(box.buttons, QStringList{QStringLiteral("OK")});
    }
}

QStringList texts(const QList<SeenBox>& seen) {
    QStringList list;
    for (const SeenBox& box : seen)
        list << box.text;
    return list;
}

// A running game with the poison setting chosen before the start, as the player would.
void startgame(GameFixture& game, bool poison, int period) {
    TForm1& f = game.form();
    // Both settings must be in place before beginplay and startplay run. startplay also leaves its
    // own board, snake and labels, so tests that need another position paint it after calling this
    // function.
    f.CheckBox1->setChecked(poison);
    f.SpinEdit1->setValue(period);
    f.beginplay();
    f.startplay();
    // A record no test reaches: a game that ends by mistake must not wait in the winner dialog.
    f.Label10->setText(QStringLiteral("9999"));
}

int count(const QStringList& picture, QChar letter) {
    int n = 0;
    for (const QString& row : picture)
        n += static_cast<int>(row.count(letter));
    return n;
}

} // namespace

// Lets a TickCase be stored in a QVariant, which addColumn and QFETCH need. The macro specialises
// a Qt template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(TickCase)

class TickTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs slots by name: the slot ending in _data fills a table, and its partner then
    // runs once for each row. Renaming one without the other breaks the pair.
    void tickRules_data();
    void tickRules();
    void foodCycle_data();
    void foodCycle();
    void poisonEveryPeriodTicks_data();
    void poisonEveryPeriodTicks();
    void nothingPlacedWhereTheTailWillClear_data();
    void nothingPlacedWhereTheTailWillClear();
};

void TickTest::tickRules_data() {
    // The column name must be the same as the variable name in QFETCH, and so must the type, or
    // the fetch fails at run time.
    QTest::addColumn<TickCase>("c");

    // ---- Moves ----
    QTest::newRow("first tick after a start") << TickCase{.fromstart = true,
                                                          .poison = true,
                                                          .after = pic({{9, ".............H"}}),
                                                          .newfood = 1, // the start's food
                                                          .trailafter = {cell(13, 9)},
                                                          .head = cell(13, 9),
                                                          .livesafter = "1",
                                                          .scoreafter = "0",
                                                          .movecountafter = 1};
    // The three effects of a plain move: the tail cell (3, 5) is cleared, the old head turns
    // green, and the new head is painted lime one cell further on. The trail keeps its length.
    QTest::newRow("plain move of a three-cell snake")
        << TickCase{.before = pic({{5, "...GGH"}}),
                    .trail = {cell(3, 5), cell(4, 5), cell(5, 5)},
                    .after = pic({{5, "....GGH"}}),
                    .trailafter = {cell(4, 5), cell(5, 5), cell(6, 5)},
                    .head = cell(6, 5),
                    .livesafter = "1",
                    .scoreafter = "0",
                    .movecountafter = 1};

    // ---- Food ----
    const auto food = [](QString score, QString scoreafter, QString lives, QString livesafter,
                         bool poison, int interval, int intervalafter) {
        // Eating keeps the tail cell, so the snake grows from two cells to three, and the next
        // food must appear on a cell that is empty in both pictures. Rows differ only in score,
        // lives, poison mode and timer interval.
        return TickCase{.before = pic({{5, "...GHF"}}),
                        .trail = {cell(3, 5), cell(4, 5)},
                        .lives = lives,
                        .score = score,
                        .poison = poison,
                        .interval = interval,
                        .after = pic({{5, "...GGH"}}),
                        .newfood = 1,
                        .trailafter = {cell(3, 5), cell(4, 5), cell(5, 5)},
                        .head = cell(5, 5),
                        .livesafter = livesafter,
                        .scoreafter = scoreafter,
                        .movecountafter = 1,
                        .intervalafter = intervalafter};
    };
    // Without poison each food takes 20 ms off the interval, so 600 becomes 580.
    QTest::newRow("first food: growth, score, faster") << food("0", "1", "1", "1", false, 600, 580);
    QTest::newRow("9th food gives no life") << food("8", "9", "1", "1", false, 440, 420);
    // A life is given when the new score is a multiple of ten. The rows for 9 and 11 check both
    // sides of that border.
    QTest::newRow("10th food gives a life") << food("9", "10", "1", "2", false, 420, 400);
    QTest::newRow("11th food gives no life") << food("10", "11", "2", "2", false, 400, 380);
    QTest::newRow("20th food gives a life") << food("19", "20", "3", "4", false, 220, 200);
    QTest::newRow("29th food: 40 ms to 20 ms") << food("28", "29", "3", "3", false, 40, 20);
    // Another 20 ms off would leave an interval of 0, so the speed starts again at 600. The score
    // reaches 30 on the same food, which is why a life is added as well.
    QTest::newRow("30th food: 20 ms back to 600 ms") << food("29", "30", "3", "4", false, 20, 600);
    // Same score step as the row above, but in poison mode the interval stays as it is. The life
    // at 30 is still given.
    QTest::newRow("poison mode: food keeps 600 ms") << food("29", "30", "1", "2", true, 600, 600);
    // Poison fills the whole board except (3, 0), so the new food can go nowhere else. The after
    // picture shows it there and newfood stays 0.
    QTest::newRow("next food goes to the only empty cell")
        << TickCase{.before = pic({{0, "GHF."}}, 'P'),
                    .trail = {cell(0, 0), cell(1, 0)},
                    .after = pic({{0, "GGHF"}}, 'P'),
                    .trailafter = {cell(0, 0), cell(1, 0), cell(2, 0)},
                    .head = cell(2, 0),
                    .livesafter = "1",
                    .scoreafter = "1",
                    .movecountafter = 1,
                    .intervalafter = 580};
    // With period 1 poison is due on the same tick as the new food, and neither finds an empty
    // cell. The search for a cell has to give up rather than loop forever, and movecount still
    // returns to 0.
    QTest::newRow("food with no empty cell left: nothing placed, game goes on")
        << TickCase{.before = pic({{0, "GHF"}}, 'P'),
                    .trail = {cell(0, 0), cell(1, 0)},
                    .score = "3",
                    .poison = true,
                    .period = 1,
                    .after = pic({{0, "GGH"}}, 'P'),
                    .trailafter = {cell(0, 0), cell(1, 0), cell(2, 0)},
                    .head = cell(2, 0),
                    .livesafter = "1",
                    .scoreafter = "4",
                    .movecountafter = 0};

    // ---- Poison placement ----
    const TickCase move{.before = pic({{5, "...GH"}}),
                        .trail = {cell(3, 5), cell(4, 5)},
                        .poison = true,
                        .after = pic({{5, "....GH"}}),
                        .trailafter = {cell(4, 5), cell(5, 5)},
                        .head = cell(5, 5),
                        .livesafter = "1",
                        .scoreafter = "0"};
    TickCase c = move;
    // The move raises the count from 4 to 5, which equals the period: one poison is placed and the
    // count returns to 0. Starting at 3 it only reaches 4, and nothing is placed.
    c.movecount = 4;
    c.newpoison = 1;
    c.movecountafter = 0;
    QTest::newRow("poison due on this move") << c;
    c = move;
    c.movecount = 3;
    c.movecountafter = 4;
    QTest::newRow("poison not yet due") << c;
    c = move;
    c.poison = false;
    // The same start as the row where poison was due, yet the count goes on to 5 and is not reset,
    // because only poison mode acts on the period.
    c.movecount = 4;
    c.movecountafter = 5;
    QTest::newRow("poison mode off places none") << c;
    c = move;
    c.period = 1;
    // Three ticks carry the snake from columns 3 and 4 to columns 6 and 7. The row also relies on
    // no poison landing ahead of the head, where it would cost a life, or on columns 3 and 4,
    // which were not empty before.
    c.ticks = 3;
    c.newpoison = 3;
    c.after = pic({{5, "......GH"}});
    c.trailafter = {cell(6, 5), cell(7, 5)};
    c.head = cell(7, 5);
    QTest::newRow("period 1 places poison every tick") << c;
    // A tick that only hits the wall still counts towards poison: 4 becomes 5, one is placed, and
    // the count goes back to 0 while the snake stays where it was.
    QTest::newRow("poison due on a blocked tick")
        << TickCase{.before = pic({{5, ".......................GH"}}),
                    .trail = {cell(23, 5), cell(24, 5)},
                    .lives = "2",
                    .poison = true,
                    .movecount = 4,
                    .after = pic({{5, ".......................GH"}}),
                    .newpoison = 1,
                    .trailafter = {cell(23, 5), cell(24, 5)},
                    .head = cell(24, 5),
                    .livesafter = "1",
                    .scoreafter = "0",
                    .movecountafter = 0};
    // The tail cell has to be cleared before poison is placed, otherwise no cell would be empty
    // here. The P is written in the after picture because (0, 0) was occupied before, so newpoison
    // could not account for it.
    QTest::newRow("poison goes to the only empty cell, the tail just left")
        << TickCase{.before = pic({{0, "H."}}, 'P'),
                    .trail = {cell(0, 0)},
                    .poison = true,
                    .period = 1,
                    .after = pic({{0, "PH"}}, 'P'),
                    .trailafter = {cell(1, 0)},
                    .head = cell(1, 0),
                    .livesafter = "1",
                    .scoreafter = "0",
                    .movecountafter = 0};

    // ---- Entering poison ----
    QTest::newRow("poison with 2 lives: grows, no score")
        << TickCase{.before = pic({{5, "...GHP"}}),
                    .trail = {cell(3, 5), cell(4, 5)},
                    .lives = "2",
                    .score = "5",
                    .poison = true,
                    .after = pic({{5, "...GGH"}}),
                    .trailafter = {cell(3, 5), cell(4, 5), cell(5, 5)},
                    .head = cell(5, 5),
                    .livesafter = "1",
                    .scoreafter = "5",
                    .movecountafter = 1};
    // On the last life the head does not enter the poison: the old head turns green, the tail cell
    // is cleared, and the trail still lists both cells. The count of 3 would have reached the
    // period of 4, but it stays 3 and no poison is placed, so a losing tick ends before that step.
    QTest::newRow("poison with 1 life ends the game")
        << TickCase{.before = pic({{5, "...GHP"}}),
                    .trail = {cell(3, 5), cell(4, 5)},
                    .poison = true,
                    .period = 4,
                    .movecount = 3,
                    .after = pic({{5, "....GP"}}),
                    .trailafter = {cell(3, 5), cell(4, 5)},
                    .head = cell(4, 5),
                    .livesafter = "0",
                    .scoreafter = "0",
                    .movecountafter = 3,
                    .running = false,
                    .caption = kStart,
                    .messages = {kPoison}};

    // ---- Walls ----
    struct Wall {
        const char* name;
        int direction;
        QList<QPoint> trail; // tail, head
        QStringList picture; // the snake on the board
        QStringList ended;   // after the last life: old head green, tail cleared
    };
    // Each snake has two cells, with its head already against the wall and direction pointing into
    // it, so the first tick is the collision.
    const Wall walls[] = {
        {"right wall",
         6,
         {cell(23, 5), cell(24, 5)},
         pic({{5, ".......................GH"}}),
         pic({{5, "........................G"}})},
        {"left wall", 4, {cell(1, 5), cell(0, 5)}, pic({{5, "HG"}}), pic({{5, "G"}})},
        {"top wall",
         8,
         {cell(5, 1), cell(5, 0)},
         pic({{0, ".....H"}, {1, ".....G"}}),
         pic({{0, ".....G"}})},
        {"bottom wall",
         2,
         {cell(5, 18), cell(5, 19)},
         pic({{18, ".....G"}, {19, ".....H"}}),
         pic({{19, ".....G"}})},
    };
    for (const Wall& w : walls) {
        // Being blocked costs a life and counts as a tick, but the picture, the trail and the head
        // stay exactly the same.
        QTest::addRow("%s with 2 lives: blocked", w.name) << TickCase{.before = w.picture,
                                                                      .trail = w.trail,
                                                                      .direction = w.direction,
                                                                      .lives = "2",
                                                                      .after = w.picture,
                                                                      .trailafter = w.trail,
                                                                      .head = w.trail.back(),
                                                                      .livesafter = "1",
                                                                      .scoreafter = "0",
                                                                      .movecountafter = 1};
        // Poison is one tick from due here, with 3 counted of 4. That the count stays 3 and no new
        // P appears shows that the losing tick stops before the poison step.
        QTest::addRow("%s with 1 life ends the game", w.name) << TickCase{.before = w.picture,
                                                                          .trail = w.trail,
                                                                          .direction = w.direction,
                                                                          .poison = true,
                                                                          .period = 4,
                                                                          .movecount = 3,
                                                                          .after = w.ended,
                                                                          .trailafter = w.trail,
                                                                          .head = w.trail.back(),
                                                                          .livesafter = "0",
                                                                          .scoreafter = "0",
                                                                          .movecountafter = 3,
                                                                          .running = false,
                                                                          .caption = kStart,
                                                                          .messages = {kWall}};
    }
    // The only cell is head and tail at once. A blocked tick must neither clear it as a tail nor
    // turn it green as an old head.
    QTest::newRow("one-cell snake blocked with 2 lives stays lime")
        << TickCase{.before = pic({{5, "........................H"}}),
                    .trail = {cell(24, 5)},
                    .lives = "2",
                    .after = pic({{5, "........................H"}}),
                    .trailafter = {cell(24, 5)},
                    .head = cell(24, 5),
                    .livesafter = "1",
                    .scoreafter = "0",
                    .movecountafter = 1};
    // When the game ends, the old head turns green and the tail is cleared. Here both are the same
    // cell, so the clearing must have the last word, and the board ends empty although the trail
    // still lists (0, 0).
    QTest::newRow("one-cell snake at a wall with 1 life is cleared")
        << TickCase{.before = pic({{0, "H"}}),
                    .trail = {cell(0, 0)},
                    .direction = 8,
                    .after = pic({}),
                    .trailafter = {cell(0, 0)},
                    .head = cell(0, 0),
                    .livesafter = "0",
                    .scoreafter = "0",
                    .movecountafter = 0,
                    .running = false,
                    .caption = kStart,
                    .messages = {kWall}};
    // Two pushes to the right take the lives from 3 to 1, then the turn down frees the snake. All
    // three ticks count, so movecount ends at 3.
    QTest::newRow("the same wall costs a life every tick until the player turns") << TickCase{
        .before = pic({{5, ".......................GH"}}),
        .trail = {cell(23, 5), cell(24, 5)},
        .turns = "662",
        .lives = "3",
        .ticks = 3,
        .after = pic({{5, "........................G"}, {6, "........................H"}}),
        .trailafter = {cell(24, 5), cell(24, 6)},
        .head = cell(24, 6),
        .livesafter = "1",
        .scoreafter = "0",
        .movecountafter = 3};

    // ---- Self-bites and the teal mark ----
    // A U-shaped snake whose head, moving up, bites the second cell.
    const QStringList u = pic({{5, ".....GGG"}, {6, "......HG"}});
    const QList<QPoint> utrail{cell(5, 5), cell(6, 5), cell(7, 5), cell(7, 6), cell(6, 6)};
    // The bitten cell (6, 5) becomes the head and is painted yellow instead of lime. The tail is
    // kept, so the trail grows to six entries and lists (6, 5) twice; the score does not change.
    QTest::newRow("self-bite with 2 lives leaves the cell yellow")
        << TickCase{.before = u,
                    .trail = utrail,
                    .direction = 8,
                    .lives = "2",
                    .score = "5",
                    .after = pic({{5, ".....GYG"}, {6, "......GG"}}),
                    .trailafter = utrail + QList<QPoint>{cell(6, 5)},
                    .head = cell(6, 5),
                    .livesafter = "1",
                    .scoreafter = "5",
                    .movecountafter = 1};
    // When the head leaves a yellow cell, the cell turns teal instead of green. The colour marks a
    // cell that the trail holds twice, which matters once the tail gets there.
    QTest::newRow("the bitten cell turns teal at the next tick") << TickCase{
        .before = u,
        .trail = utrail,
        .direction = 8,
        .lives = "2",
        .ticks = 2,
        .after = pic({{4, "......H"}, {5, "......TG"}, {6, "......GG"}}),
        .trailafter = {cell(6, 5), cell(7, 5), cell(7, 6), cell(6, 6), cell(6, 5), cell(6, 4)},
        .head = cell(6, 4),
        .livesafter = "1",
        .scoreafter = "0",
        .movecountafter = 2};
    // On the third tick the tail leaves (6, 5) for the first time. Clearing it would make a hole
    // in the snake, because the later entry still holds the cell, so teal turns to green.
    QTest::newRow("the tail leaving the teal cell paints it green") << TickCase{
        .before = u,
        .trail = utrail,
        .direction = 8,
        .lives = "2",
        .ticks = 3,
        .after = pic({{3, "......H"}, {4, "......G"}, {5, "......GG"}, {6, "......GG"}}),
        .trailafter = {cell(7, 5), cell(7, 6), cell(6, 6), cell(6, 5), cell(6, 4), cell(6, 3)},
        .head = cell(6, 3),
        .livesafter = "1",
        .scoreafter = "0",
        .movecountafter = 3};
    // After the bite the trail is (5, 5), (6, 5), (7, 5), (7, 6), (6, 6), (6, 5). Each of the six
    // later ticks drops one entry, so the older (6, 5) goes on tick 3 and the newer one on tick 7.
    // By then the cell is plain green and is cleared.
    QTest::newRow("the second occupancy clears the cell when it leaves") << TickCase{
        .before = u,
        .trail = utrail,
        .direction = 8,
        .turns = "8888886",
        .lives = "2",
        .ticks = 7,
        .after =
            pic({{0, "......GH"}, {1, "......G"}, {2, "......G"}, {3, "......G"}, {4, "......G"}}),
        .trailafter = {cell(6, 4), cell(6, 3), cell(6, 2), cell(6, 1), cell(6, 0), cell(7, 0)},
        .head = cell(7, 0),
        .livesafter = "1",
        .scoreafter = "0",
        .movecountafter = 7};
    // Tick 3 eats while the tail rests on the teal cell, so the tail stays but the mark is gone.
    // On tick 4 the tail leaves (6, 5) as an ordinary cell and clears it, although the trail still
    // lists it once. Picture and trail therefore differ at that cell.
    QTest::newRow("the teal mark is lost when the passing tick eats") << TickCase{
        .before = pic({{3, "......F"}, {5, ".....GGG"}, {6, "......HG"}}),
        .trail = utrail,
        .direction = 8,
        .lives = "2",
        .score = "5",
        .ticks = 4,
        .after =
            pic({{2, "......H"}, {3, "......G"}, {4, "......G"}, {5, ".......G"}, {6, "......GG"}}),
        .newfood = 1,
        .trailafter = {cell(7, 5), cell(7, 6), cell(6, 6), cell(6, 5), cell(6, 4), cell(6, 3),
                       cell(6, 2)},
        .head = cell(6, 2),
        .livesafter = "1",
        .scoreafter = "6",
        .movecountafter = 4,
        .intervalafter = 580};
    // The bite takes the first life and the wall the second, 3 to 1. The head stays at (6, 0),
    // where lime replaces the yellow of the bite, and the trail keeps its six entries.
    QTest::newRow("a wall right after the bite repaints the head lime") << TickCase{
        .before = pic({{0, ".....GGG"}, {1, "......HG"}}),
        .trail = {cell(5, 0), cell(6, 0), cell(7, 0), cell(7, 1), cell(6, 1)},
        .direction = 8,
        .lives = "3",
        .ticks = 2,
        .after = pic({{0, ".....GHG"}, {1, "......GG"}}),
        .trailafter = {cell(5, 0), cell(6, 0), cell(7, 0), cell(7, 1), cell(6, 1), cell(6, 0)},
        .head = cell(6, 0),
        .livesafter = "1",
        .scoreafter = "0",
        .movecountafter = 2};
    // The head stays at (6, 6) and the cell it would have bitten remains green, not yellow. As
    // with the other losing ticks, movecount stays 3 and no poison is placed.
    QTest::newRow("self-bite with 1 life ends the game")
        << TickCase{.before = u,
                    .trail = utrail,
                    .direction = 8,
                    .poison = true,
                    .period = 4,
                    .movecount = 3,
                    .after = pic({{5, "......GG"}, {6, "......GG"}}),
                    .trailafter = utrail,
                    .head = cell(6, 6),
                    .livesafter = "0",
                    .scoreafter = "0",
                    .movecountafter = 3,
                    .running = false,
                    .caption = kStart,
                    .messages = {kSelf}};
    // A tail cell can normally be entered, because the tail leaves it in the same tick. A teal one
    // does not become empty but turns green, so entering it costs a life and keeps the tail. The
    // head's cell ends green, unlike the yellow of an ordinary bite.
    QTest::newRow("entering a teal tail cell is a self-bite")
        << TickCase{.before = pic({{5, ".....TG"}, {6, ".....HG"}}),
                    .trail = {cell(5, 5), cell(6, 5), cell(6, 6), cell(5, 6)},
                    .direction = 8,
                    .lives = "2",
                    .after = pic({{5, ".....GG"}, {6, ".....GG"}}),
                    .trailafter = {cell(5, 5), cell(6, 5), cell(6, 6), cell(5, 6), cell(5, 5)},
                    .head = cell(5, 5),
                    .livesafter = "1",
                    .scoreafter = "0",
                    .movecountafter = 1};
    // The head goes back onto the tail cell, which is vacated in the same tick, so no life is lost
    // and the two cells simply swap roles.
    QTest::newRow("two-cell snake reverses freely")
        << TickCase{.before = pic({{5, ".....GH"}}),
                    .trail = {cell(5, 5), cell(6, 5)},
                    .direction = 4,
                    .after = pic({{5, ".....HG"}}),
                    .trailafter = {cell(6, 5), cell(5, 5)},
                    .head = cell(5, 5),
                    .livesafter = "1",
                    .scoreafter = "0",
                    .movecountafter = 1};
    // Here the cell behind the head is the second of three, not the tail, so it is still occupied:
    // the turn costs a life, and the trail lists (5, 5) twice.
    QTest::newRow("three-cell snake reversing bites itself")
        << TickCase{.before = pic({{5, "....GGH"}}),
                    .trail = {cell(4, 5), cell(5, 5), cell(6, 5)},
                    .direction = 4,
                    .lives = "2",
                    .after = pic({{5, "....GYG"}}),
                    .trailafter = {cell(4, 5), cell(5, 5), cell(6, 5), cell(5, 5)},
                    .head = cell(5, 5),
                    .livesafter = "1",
                    .scoreafter = "0",
                    .movecountafter = 1};
    // A teal cell counts as neither empty, food, poison nor body. The head position and the trail
    // move on to it, but it is not painted lime. The old tail cell is cleared and yet stays in the
    // trail, which now has three entries for two coloured cells.
    QTest::newRow("teal target matches no test")
        << TickCase{.before = pic({{5, "...GHT"}}),
                    .trail = {cell(3, 5), cell(4, 5)},
                    .after = pic({{5, "....GT"}}),
                    .trailafter = {cell(3, 5), cell(4, 5), cell(5, 5)},
                    .head = cell(5, 5),
                    .livesafter = "1",
                    .scoreafter = "0",
                    .movecountafter = 1};
    // The second tick drops (3, 5), which was already cleared, so (4, 5) stays green. The teal
    // cell is then painted as an ordinary old head.
    QTest::newRow("teal head turns green at the next move")
        << TickCase{.before = pic({{5, "...GHT"}}),
                    .trail = {cell(3, 5), cell(4, 5)},
                    .ticks = 2,
                    .after = pic({{5, "....GGH"}}),
                    .trailafter = {cell(4, 5), cell(5, 5), cell(6, 5)},
                    .head = cell(6, 5),
                    .livesafter = "1",
                    .scoreafter = "0",
                    .movecountafter = 2};

    // ---- Circling ----
    const QStringList square = pic({{8, "..........GG"}, {9, "..........HG"}});
    const QList<QPoint> squaretrail{cell(10, 8), cell(11, 8), cell(11, 9), cell(10, 9)};
    // Each move enters the cell the tail is just leaving. Four ticks make one round, so 200 ticks
    // are 50 rounds and end in the starting picture. Poison every third tick gives 66 pieces, as
    // 66 * 3 = 198, and leaves a count of 2.
    QTest::newRow("four-cell snake circles a 2x2 block for 200 ticks")
        << TickCase{.before = square,
                    .trail = squaretrail,
                    .turns = "8624",
                    .poison = true,
                    .period = 3,
                    .ticks = 200,
                    .after = square,
                    .newpoison = 66,
                    .trailafter = squaretrail,
                    .head = cell(10, 9),
                    .livesafter = "1",
                    .scoreafter = "0",
                    .movecountafter = 2};
    // The tail's cell is taken by the head in the same tick, so no cell is empty when poison falls
    // due. It falls due on all eight ticks, none is placed, and the count is back at 0 each time.
    QTest::newRow("circling on a board with no empty cell")
        << TickCase{.before = pic({{8, "PPPPPPPPPPGG"}, {9, "PPPPPPPPPPHG"}}, 'P'),
                    .trail = squaretrail,
                    .turns = "8624",
                    .poison = true,
                    .period = 1,
                    .ticks = 8,
                    .after = pic({{8, "PPPPPPPPPPGG"}, {9, "PPPPPPPPPPHG"}}, 'P'),
                    .trailafter = squaretrail,
                    .head = cell(10, 9),
                    .livesafter = "1",
                    .scoreafter = "0",
                    .movecountafter = 0};
}

void TickTest::tickRules() {
    QFETCH(TickCase, c);
    // Declared before the fixture, which receives its address, so the bytes outlive it.
    const QByteArray bytes = defaultrecordsfile();
    GameFixture game(&bytes);
    // A fixed seed makes the random placement repeat from run to run. A poison or food landing in
    // the snake's path would change lives, length and picture.
    game.create(4711);
    TForm1& f = game.form();
    startgame(game, c.poison, c.period);
    if (!c.fromstart) {
        // A real start comes first, so that the timer, caption and settings are as in play. Then
        // board, trail, labels and counters are replaced, which has to follow startgame because
        // starting sets them itself.
        game.paintboard(c.before);
        game.settrail(c.trail);
        f.direction = c.direction;
        f.Label4->setText(c.lives);
        f.Label2->setText(c.score);
        f.movecount = c.movecount;
        f.Timer1->setInterval(c.interval);
    }
    // Read back from the board rather than taken from the case. The comparison below then catches
    // a picture that was not painted as written, before any tick could be blamed for it.
    const QStringList before = c.fromstart ? pic({}) : game.board();
    if (!c.fromstart)
        QCOMPARE(before, c.before);
    // While a box is open the timer must already be off and the game not yet ended.
    QStringList whileopen;
    // The answers must be prepared before the ticks: a message box is modal, so Timer1Timer does
    // not return until someone presses OK.
    for (qsizetype i = 0; i < c.messages.size(); ++i) {
        game.answerer().act([&whileopen, &f](QWidget* box) {
            whileopen << QStringLiteral("timer %1, lives %2, %3")
                             .arg(f.Timer1->enabled() ? "on" : "off", f.Label4->text(),
                                  f.Label1->text());
            ModalAnswerer::pressButton(box, QStringLiteral("OK"));
        });
    }

    int direction = f.direction;
    // The loop ends as soon as a tick switches the timer off, so a finished game receives no
    // further ticks even if the case asks for more.
    for (int t = 0; t < c.ticks && f.Timer1->enabled(); ++t) {
        // The digits repeat cyclically: with "8624", tick index 5 takes index 1, which is 6. With
        // no digits, or on a dot, the last direction stays in force.
        if (!c.turns.isEmpty() && c.turns[t % c.turns.size()] != QLatin1Char('.'))
            direction = c.turns[t % c.turns.size()].digitValue();
        f.direction = direction;
        // The handler is called directly, so 200 ticks take no real waiting time and the interval
        // is only a value to check.
        f.Timer1Timer();
    }

    QCOMPARE(texts(game.answerer().seen()), c.messages);
    // A case has at most one message, so a single line is expected: lives already at 0, but the
    // caption still the one of a running game.
    QCOMPARE(whileopen,
             c.messages.isEmpty() ? QStringList() : QStringList{"timer off, lives 0, " + kStop});
    checkplainboxes(game.answerer().seen());
    const QString mismatch = boardmismatch(game.board(), before, c.after, c.newfood, c.newpoison);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    // The trail is compared apart from the picture because a cell held twice, or one that is
    // listed but already cleared, cannot be seen from the colours alone.
    QCOMPARE(game.trail(), c.trailafter);
    QCOMPARE(QPoint(f.headx, f.heady), c.head);
    QCOMPARE(f.direction, direction); // the tick never turns the snake
    QCOMPARE(f.Label4->text(), c.livesafter);
    QCOMPARE(f.Label2->text(), c.scoreafter);
    QCOMPARE(f.movecount, c.movecountafter);
    QCOMPARE(f.Timer1->enabled(), c.running);
    QCOMPARE(f.Timer1->interval(), c.intervalafter);
    QCOMPARE(f.Label1->text(), c.caption);
}

void TickTest::foodCycle_data() {
    QTest::addColumn<bool>("poison");
    QTest::newRow("without poison: 600, 580 ... 20, then 600") << false;
    QTest::newRow("with poison: always 600") << true;
}

void TickTest::foodCycle() {
    QFETCH(bool, poison);
    const QByteArray bytes = defaultrecordsfile();
    GameFixture game(&bytes);
    game.create(99);
    TForm1& f = game.form();
    startgame(game, poison, 5);
    // This also wipes the food from the start, so the first round has none to move and paints its
    // own.
    game.paintboard(pic({{0, "H"}}));
    game.settrail({cell(0, 0)});
    QCOMPARE(f.Timer1->interval(), 600);

    // Thirty foods in a row: along the top row, down, and back left along the second row.
    QPoint head = cell(0, 0);
    for (int k = 1; k <= 30; ++k) {
        // Foods 1 to 24 lead along row 0 to column 24, food 25 goes down to row 1, and foods 26 to
        // 30 go left to column 19. The snake grows to 31 cells without meeting itself.
        f.direction = k <= 24 ? 6 : k == 25 ? 2 : 4;
        const QPoint target = head + (k <= 24   ? QPoint(20, 0)
                                      : k == 25 ? QPoint(0, 20)
                                                : QPoint(-20, 0));
        // The target may hold nothing, the last food, or poison from an earlier tick in poison
        // mode. Any other colour would mean the path runs into the snake.
        const TColor there = f.probecell(target.x(), target.y());
        QVERIFY(there == clSilver || there == clBlue || there == clRed);
        // The food the last tick placed is moved to the cell ahead.
        const QStringList rows = game.board();
        // All food is erased before one piece is painted ahead. A leftover piece would be counted
        // together with the new one below, and the check for exactly one would fail.
        f.setbrush(clSilver);
        for (int r = 0; r < 20; ++r)
            for (int col = 0; col < 25; ++col)
                if (rows[r][col] == QLatin1Char('F'))
                    f.paintcell(20 * col, 20 * r);
        f.setbrush(clBlue);
        f.paintcell(target.x(), target.y());
        f.Timer1Timer();
        QVERIFY(f.Timer1->enabled());
        head = target;
        QCOMPARE(QPoint(f.headx, f.heady), head);
        QCOMPARE(f.Label2->text(), QString::number(k));
        // Integer division adds one life for every ten foods: 1 up to the 9th, 2 from the 10th, 4
        // at the 30th.
        QCOMPARE(f.Label4->text(), QString::number(1 + k / 10));
        QCOMPARE(game.trail().size(), k + 1);
        QCOMPARE(count(game.board(), QLatin1Char('F')), 1); // exactly one new food each time
        // Without poison the 29th food gives 600 - 580 = 20, and the 30th starts again at 600.
        const int interval = poison || k == 30 ? 600 : 600 - 20 * k;
        QCOMPARE(f.Timer1->interval(), interval);
    }
    QCOMPARE(f.Timer1->interval(), 600);
    QVERIFY(f.Timer1->enabled());
    QCOMPARE(game.answerer().seen().size(), 0);
}

void TickTest::poisonEveryPeriodTicks_data() {
    QTest::addColumn<int>("period");
    QTest::newRow("period 1") << 1;
    QTest::newRow("period 3") << 3;
    QTest::newRow("period 5") << 5;
    QTest::newRow("period 10") << 10;
}

void TickTest::poisonEveryPeriodTicks() {
    QFETCH(int, period);
    const QByteArray bytes = defaultrecordsfile();
    GameFixture game(&bytes);
    game.create(31337);
    TForm1& f = game.form();
    startgame(game, true, period);
    QCOMPARE(f.movecount, 0);
    // A four-cell snake circling against the right wall, pushing into it twice per round:
    // four moves and two blocked ticks every six ticks.
    game.paintboard(pic({{5, ".......................GG"}, {6, ".......................HG"}}));
    // The head is at (23, 6) and the tail right above it. The turns "866624" mean up, right, two
    // pushes into the wall, down, and left, which brings the snake back to this position.
    game.settrail({cell(23, 5), cell(24, 5), cell(24, 6), cell(23, 6)});
    // Blocked ticks cost two lives per round, so 30 ticks take ten. A large stock keeps the game
    // from ending on the way.
    f.Label4->setText(QStringLiteral("99"));
    const QString turns = QStringLiteral("866624");
    for (int t = 1; t <= 30; ++t) {
        // New poison is found by comparing the pictures before and after each tick, so its place
        // and its moment are both checked.
        const QStringList before = game.board();
        f.direction = turns[(t - 1) % turns.size()].digitValue();
        f.Timer1Timer();
        QVERIFY(f.Timer1->enabled());
        const QStringList after = game.board();
        QList<QPoint> placed;
        for (int r = 0; r < 20; ++r)
            for (int col = 0; col < 25; ++col)
                if (after[r][col] == QLatin1Char('P') && before[r][col] != QLatin1Char('P')) {
                    placed << cell(col, r);
                    QCOMPARE(before[r][col], QLatin1Char('.')); // always on an empty cell
                }
        // With period 5 the due ticks are 5, 10, 15 and so on. Ticks 10 and 15 are pushes into the
        // wall and the others are moves, so both kinds must place poison.
        QCOMPARE(placed.size(), t % period == 0 ? 1 : 0);
        // The total must match as well, so no earlier piece may vanish. With period 3, tick 10 has
        // 3 pieces on the board and a count of 1.
        QCOMPARE(count(after, QLatin1Char('P')), t / period);
        QCOMPARE(f.movecount, t % period);
    }
    QCOMPARE(f.Label4->text(), QStringLiteral("89")); // ten blocked ticks
    QVERIFY(f.Timer1->enabled());
}

void TickTest::nothingPlacedWhereTheTailWillClear_data() {
    QTest::addColumn<bool>("poison"); // poison placed in the gap, else food eaten in it
    QTest::addColumn<quint32>("seed");
    // Two cells are silver at the deciding moment, so under a single seed a random choice could
    // land on the right one by luck. Eight seeds make that unlikely.
    for (const quint32 seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
        QTest::addRow("food, seed %u", seed) << false << seed;
        QTest::addRow("poison, seed %u", seed) << true << seed;
    }
}

// A U-shaped snake bites its second cell, so the snake holds that cell twice. The poison it
// takes as its tail leaves the older hold loses the teal mark, and the next move clears the
// cell although the newer hold still lists it. With poison everywhere else, the board then has
// two silver cells: that one, and the cell the tail left first. Food eaten, or poison due, at
// that moment goes to the cell the tail left first; the snake then follows its own tail, and
// when the tail leaves the newer hold, what was placed is still on the board.
void TickTest::nothingPlacedWhereTheTailWillClear() {
    QFETCH(bool, poison);
    QFETCH(quint32, seed);
    const QByteArray bytes = defaultrecordsfile();
    GameFixture game(&bytes);
    game.create(seed);
    TForm1& f = game.form();
    startgame(game, poison, 5);
    const QPoint held = cell(6, 5);   // bitten, then cleared while still listed
    const QPoint vacant = cell(5, 5); // the first cell the tail leaves
    const QChar placed = QLatin1Char(poison ? 'P' : 'F');
    // The gaps in the poison steer the snake: (6, 4) is empty so that tick 2 is a plain move and
    // makes the teal mark, (6, 3) is poison for tick 3, and (6, 2) is empty for tick 4. Cell (7,
    // 4) holds the food, or poison in poison mode.
    game.paintboard(pic(
        {{2, "PPPPPP."}, {4, poison ? "PPPPPP.P" : "PPPPPP.F"}, {5, "PPPPPGGG"}, {6, "PPPPPPHG"}},
        'P'));
    game.settrail({cell(5, 5), cell(6, 5), cell(7, 5), cell(7, 6), cell(6, 6)});
    // The route costs several lives on purpose, so the game needs a stock that lasts to the end.
    f.Label4->setText(QStringLiteral("9"));
    f.movecount = 0;
    const auto letter = [&](const QPoint& c) { return game.board()[c.y() / 20][c.x() / 20]; };
    const auto silvercells = [&] {
        QList<QPoint> cells;
        const QStringList rows = game.board();
        // Cells are collected row by row, left to right, so the result has a fixed order and can
        // be compared with a list.
        for (int r = 0; r < 20; ++r)
            for (int c = 0; c < 25; ++c)
                if (rows[r][c] == QLatin1Char('.'))
                    cells << cell(c, r);
        return cells;
    };

    // Up: bite, the teal mark, poison (the tail kept), a move that clears the held cell; then
    // right and down through poison to the food next to the tail; then after the tail.
    const QString turns = QStringLiteral("88886222248");
    // The count starts at 0 and the period is 5, which makes poison due on tick 5. The food at (7,
    // 4) is reached by four moves up, one right and two down, which is tick 7.
    const int placing = poison ? 5 : 7; // poison due at the 5th tick, food eaten at the 7th
    for (int t = 1; t <= turns.size(); ++t) {
        f.direction = turns[t - 1].digitValue();
        f.Timer1Timer();
        QVERIFY(f.Timer1->enabled());
        if (t == 4) {
            // The older hold has been dropped and its cell cleared, but the newer hold is still in
            // the trail. Both cells look equally empty on the board, so colour alone cannot tell
            // which of them is really free.
            QCOMPARE(silvercells(), (QList<QPoint>{vacant, held}));
            QVERIFY(game.trail().contains(held));
        }
        if (t == placing) {
            QCOMPARE(letter(vacant), placed);
            // The held cell must be passed over. Anything placed there would be wiped, or run
            // into, when the snake comes round to it.
            QCOMPARE(letter(held), QLatin1Char('.'));
        }
    }

    // The tail has left the held cell (the head has just entered it), and the placed cell
    // holds what was placed.
    QCOMPARE(QPoint(f.headx, f.heady), held);
    // One entry is left, the head's own: the newer hold was dropped in the same tick in which the
    // head entered the cell.
    QCOMPARE(game.trail().count(held), 1);
    QCOMPARE(letter(vacant), placed);
    // The snake and the placed piece fill the last two gaps, so an empty cell here would mean that
    // the placed piece had been wiped.
    QCOMPARE(count(game.board(), QLatin1Char('.')), 0);
    QCOMPARE(count(game.board(), QLatin1Char('F')), poison ? 0 : 1);
    QCOMPARE(f.Label2->text(), QString::fromLatin1(poison ? "0" : "1"));
    // The bite costs one life, and poison on ticks 3, 5 and 6 three more: 9 - 4 = 5. In poison
    // mode (7, 4) takes another, leaving 4. Poison is due again on tick 10, when only the held
    // cell is silver; had it gone there, tick 11 would have cost a fifth piece's life and left 3.
    QCOMPARE(f.Label4->text(), QString::fromLatin1(poison ? "4" : "5"));
    QCOMPARE(game.answerer().seen().size(), 0);
}

// Supplies main with the application object that widgets need. The moc file is included after it
// because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TickTest)
#include "test_tick.moc"

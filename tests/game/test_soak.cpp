// Lets a random bot play thousands of games on the real main window and checks the game's
// invariants after every tick: the trail, the board colours, food, labels, records and memory.
#include "common/gamefixture.h"
#include "records/recordtable.h"
#include "records/tform2.h"
#include "support/errorreport.h"
#include "support/intparse.h"
#include "support/label.h"
#include "support/spinedit.h"
#include "support/textlist.h"
#include "support/ticktimer.h"
#include "support/toolkiterror.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <array>
#include <iterator>
#include <optional>
#include <random>

#if defined(__SANITIZE_ADDRESS__)
#define VELMORA_SOAK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMORA_SOAK_ASAN 1
#endif
#endif

namespace {

const QString kStart = QStringLiteral("Старт");
const QString kStop = QStringLiteral("Стоп");
const QString kPause = QStringLiteral("Пауза");
const QStringList kGameOver = {
    QStringLiteral("Сотрясение мозга вследствие столкновения со стеной"),
    QStringLiteral("Вы съели себя"),
    QStringLiteral("Отравление из-за недоброкачественных продуктов"),
};
const QString kCannotOpen = QStringLiteral("Cannot open file players.dat.");

bool isCellColour(TColor colour) {
    switch (colour) {
    case clSilver:
    case clLime:
    case clGreen:
    case clYellow:
    case clTeal:
    case clBlue:
    case clRed:
        return true;
    default:
        return false;
    }
}

std::optional<int> intOf(const QString& text) {
    try {
        return StrToInt(text);
    } catch (const ToolkitError&) {
        return std::nullopt;
    }
}

// The resident set size in KiB, from /proc/self/status.
qint64 residentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toLongLong();
    }
    return -1;
}

// A piece of a name as typed in the winner dialog and as it must be stored: line breaks become
// spaces, and the field does not take characters Windows-1251 lacks.
struct NamePart {
    const char16_t* typed;
    const char16_t* stored;
};
constexpr NamePart kNameParts[] = {
    {u"Аня", u"Аня"},  {u"Bob", u"Bob"},     {u" ", u" "},   {u"\n", u" "},  {u"\r\n", u"  "},
    {u"\u2028", u" "}, {u"\U0001F600", u""}, {u"é", u""},    {u"日", u""},   {u"€", u"€"},
    {u"№", u"№"},      {u"42", u"42"},       {u"ёЁ", u"ёЁ"}, {u"\t", u"\t"},
};

// What the boxes of one action showed and how the winner dialog was answered.
struct BoxLog {
    QStringList messages;
    QList<int> icons;
    int winnerDialogs = 0;
    bool stored = false; // the last winner dialog was confirmed (else closed)
    QString storedName;
};

// What the window showed before a bot action.
struct Snapshot {
    QString caption;
    QString recordScore;
    QString recordHolder;
    bool panelVisible = false;
    qsizetype seen = 0;
};

class Soak {
public:
    Soak(GameFixture& game, quint32 seed) : m_game(game), m_f(game.form()), m_rng(seed) {
        m_file = defaultrecordsfile();
        m_table = defaultrecordtable();
        // Real timer ticks are not wanted: the bot runs every tick itself.
        m_f.Timer1->OnTimer = [this] { ++m_strayTicks; };
    }

    void run(qint64 ticks);

    qint64 ticks = 0;
    int gamesStarted = 0;
    int gamesEnded = 0;
    int recordsSaved = 0;
    int boxes = 0;
    int sabotages = 0;
    int longestTrail = 0;
    int bestScore = 0;
    std::array<int, 3> gameOvers{}; // by wall, self-bite, poison (kGameOver order)
    int failedStarts = 0;
    int pauses = 0;
    int panels = 0;
    int unreadableRecords = 0;
    int fullBoards = 0;
    qint64 listedEmptyCells = 0; // silver cells still in the trail, summed over the ticks
    qint64 rssWarm = -1;
    qint64 rssEnd = -1;
    int strayTicks() const { return m_strayTicks; }

private:
    bool chance(double p) { return std::uniform_real_distribution<double>(0.0, 1.0)(m_rng) < p; }
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_rng); }

    void topUpAnswers();
    void answer(QWidget* box);
    void answerMessage(QMessageBox* box);
    void answerWinner();
    void act(const std::function<void()>& action, bool tick);
    void checkStart(const Snapshot& before);
    void checkEnd(const Snapshot& before, bool tick);
    void checkTick();
    void checkTrail();
    void checkPanel();

    void gameStep();
    bool circleStep();
    void pausedStep();
    void setUpStep();
    void betweenGamesStep();
    void pressKey(int key);
    int steer();
    void sabotage();
    void writeFile(const QByteArray& bytes);

    GameFixture& m_game;
    TForm1& m_f;
    std::mt19937 m_rng;
    std::optional<QByteArray> m_file; // what players.dat must hold; nothing when removed
    QStringList m_table;              // what the record table must hold
    BoxLog m_log;
    int m_strayTicks = 0;
    int m_gameTicks = 0;
    double m_skill = 0.5;
    bool m_circler = false; // this game's player circles a 2 x 2 block once four cells long
    int m_loop = -1;        // the block's way round, or -1 before the circling starts
    int m_loopStep = 0;
    int m_emptyCells = 500;
    int m_fullTicks = 0;
    QPoint m_food{-1, -1};
};

void Soak::topUpAnswers() {
    while (m_game.answerer().pending() < 4)
        m_game.answerer().act([this](QWidget* box) { answer(box); });
}

// Every box gets the same kind of answer, whichever comes: the winner dialog a name, a message
// box one of its ways out.
void Soak::answer(QWidget* box) {
    if (box == Form2)
        answerWinner();
    else if (auto* message = qobject_cast<QMessageBox*>(box))
        answerMessage(message);
    else
        QFAIL(qPrintable(QStringLiteral("unexpected modal box: ") + box->windowTitle()));
}

void Soak::answerMessage(QMessageBox* message) {
    ++boxes;
    m_log.messages << message->text();
    m_log.icons << message->icon();
    QWidget* target = message->focusWidget() ? message->focusWidget() : message;
    switch (pick(3)) {
    case 0:
        message->buttons().front()->click();
        break;
    case 1:
        QTest::keyClick(target, Qt::Key_Return);
        break;
    default:
        QTest::keyClick(target, Qt::Key_Escape);
        break;
    }
}

void Soak::answerWinner() {
    ++boxes;
    ++m_log.winnerDialogs;
    // The dialog opens with the holder of the record just beaten.
    QCOMPARE(Form2->Edit1->text(), m_f.Label7->text());
    const int how = pick(20);
    if (how == 0) {
        m_log.stored = false;
        Form2->close(); // the window system's close: a cancel
        return;
    }
    m_log.stored = true;
    if (how < 4) {
        m_log.storedName = m_f.Label7->text(); // the old holder, left as it was
    } else {
        QString typed;
        m_log.storedName.clear();
        for (int n = pick(5); n > 0; --n) {
            const NamePart& part = kNameParts[pick(static_cast<int>(std::size(kNameParts)))];
            typed += QString::fromUtf16(part.typed);
            m_log.storedName += QString::fromUtf16(part.stored);
        }
        Form2->Edit1->setText(typed);
    }
    if (how < 14)
        Form2->Button1->click();
    else
        QTest::keyClick(Form2->Edit1, Qt::Key_Return);
}

// Runs one bot action and checks what it did: a game that started, one that ended, or, in
// between, that no box opened where none belongs.
void Soak::act(const std::function<void()>& action, bool tick) {
    topUpAnswers();
    Snapshot before;
    before.caption = m_f.Label1->text();
    before.recordScore = m_f.Label10->text();
    before.recordHolder = m_f.Label7->text();
    before.panelVisible = m_f.Memo2->isVisible();
    before.seen = m_game.answerer().seen().size();
    m_log = BoxLog();

    action();
    if (QTest::currentTestFailed())
        return;

    // Every box got one of the bot's answers, none the answerer's Esc of last resort.
    const QList<SeenBox>& seen = m_game.answerer().seen();
    int messages = 0;
    for (qsizetype i = before.seen; i < seen.size(); ++i)
        messages += seen[i].icon >= 0 ? 1 : 0;
    QCOMPARE(messages, m_log.messages.size());
    QCOMPARE(seen.size() - before.seen, messages + m_log.winnerDialogs);

    const QString caption = m_f.Label1->text();
    if (before.caption == kStart && caption != kStart) {
        checkStart(before);
    } else if (before.caption != kStart && caption == kStart) {
        checkEnd(before, tick);
    } else if (caption == kStart) {
        // Between games only the records panel can fail, on a missing file.
        QCOMPARE(m_log.winnerDialogs, 0);
        if (!m_log.messages.isEmpty()) {
            QCOMPARE(m_log.messages, QStringList{kCannotOpen});
            QVERIFY(!m_file);
        }
        if (!before.panelVisible && m_f.Memo2->isVisible()) {
            ++panels;
            checkPanel();
        }
    } else {
        QCOMPARE(m_log.messages, QStringList());
        QCOMPARE(m_log.winnerDialogs, 0);
        pauses += before.caption != kPause && caption == kPause ? 1 : 0;
    }
}

void Soak::checkStart(const Snapshot& before) {
    ++gamesStarted;
    m_gameTicks = 0;
    QVERIFY(!before.panelVisible);
    QCOMPARE(m_f.Label1->text(), kStop);
    QVERIFY(!m_f.CheckBox1->isEnabled());
    QVERIFY(!m_f.SpinEdit1->isEnabled());
    QVERIFY(!m_f.Label11->isVisible());
    const int period = m_f.SpinEdit1->Value();
    QVERIFY2(period >= 1 && period <= 10, qPrintable(QString::number(period)));
    QCOMPARE(m_f.ListBox1.count(), 3);
    QCOMPARE(m_f.ListBox1.oldestx(), 240);
    QCOMPARE(m_f.ListBox1.oldesty(), 180);
    QCOMPARE(QPoint(m_f.headx, m_f.heady), QPoint(240, 180));
    QCOMPARE(m_f.direction, 6);
    QCOMPARE(m_f.movecount, 0);
    QCOMPARE(m_f.Label2->text(), QStringLiteral("0"));
    QCOMPARE(m_f.Label4->text(), QStringLiteral("1"));
    const QString letters = m_game.board().join(QString());
    QCOMPARE(letters.count(QLatin1Char('H')), 1);
    QCOMPARE(letters.count(QLatin1Char('F')), 1);
    QCOMPARE(letters.count(QLatin1Char('.')), 498);
    QCOMPARE(m_f.probecell(240, 180), clLime);

    if (!m_file) {
        // The game is set up but does not run; the record labels stay as they were.
        ++failedStarts;
        QCOMPARE(m_log.messages, QStringList{kCannotOpen});
        QCOMPARE(m_log.icons, QList<int>{QMessageBox::Critical});
        QVERIFY(!m_f.Timer1->enabled());
        QCOMPARE(m_f.Label10->text(), before.recordScore);
        QCOMPARE(m_f.Label7->text(), before.recordHolder);
        QCOMPARE(m_f.Memo1.Strings, m_table);
        return;
    }
    QCOMPARE(m_log.messages, QStringList());
    QVERIFY(m_f.Timer1->enabled());
    QCOMPARE(m_f.Timer1->interval(), 600);
    m_table = TextList::fromBytes(*m_file);
    QCOMPARE(m_f.Memo1.Strings, m_table);
    const int line = m_f.CheckBox1->isChecked() ? 3 * period - 2 : 31;
    QCOMPARE(m_f.Label10->text(), m_table.value(line));
    QCOMPARE(m_f.Label7->text(), m_table.value(line + 1));
}

void Soak::checkEnd(const Snapshot& before, bool tick) {
    ++gamesEnded;
    QVERIFY(!m_f.Timer1->enabled());
    QVERIFY(m_f.CheckBox1->isEnabled());
    QCOMPARE(m_f.SpinEdit1->isEnabled(), m_f.CheckBox1->isChecked());
    QCOMPARE(m_f.Label11->isVisible(), !m_f.norecords);
    const std::optional<int> score = intOf(m_f.Label2->text());
    QVERIFY(score);
    bestScore = qMax(bestScore, *score);

    QStringList messages = m_log.messages;
    if (tick) {
        QVERIFY(!messages.isEmpty());
        QVERIFY2(kGameOver.contains(messages.front()), qPrintable(messages.front()));
        ++gameOvers[static_cast<std::size_t>(kGameOver.indexOf(messages.front()))];
        QCOMPARE(m_log.icons.front(), int(QMessageBox::NoIcon));
        QCOMPARE(m_f.Label4->text(), QStringLiteral("0"));
        messages.removeFirst();
    }

    const std::optional<int> record = intOf(before.recordScore);
    if (!record) {
        ++unreadableRecords;
        QCOMPARE(messages, QStringList{QStringLiteral("'") + before.recordScore +
                                       QStringLiteral("' is not a valid integer value.")});
        QCOMPARE(m_log.winnerDialogs, 0);
    } else {
        QCOMPARE(messages, QStringList());
        QCOMPARE(m_log.winnerDialogs, *score > *record ? 1 : 0);
    }

    const int line = m_f.CheckBox1->isChecked() ? 3 * m_f.SpinEdit1->Value() - 2 : 31;
    if (m_log.winnerDialogs == 1 && m_log.stored) {
        ++recordsSaved;
        QCOMPARE(m_f.Label10->text(), m_f.Label2->text());
        QCOMPARE(m_f.Label7->text(), m_log.storedName);
        // A short table is completed from the default one as far as the record's lines.
        const QStringList defaults = defaultrecordtable();
        while (m_table.size() <= line + 1)
            m_table << defaults[m_table.size()];
        m_table[line] = m_f.Label2->text();
        m_table[line + 1] = m_log.storedName;
        m_file = TextList::toBytes(m_table);
        QCOMPARE(m_f.Memo1.Strings, m_table);
    } else {
        QCOMPARE(m_f.Label10->text(), before.recordScore);
        QCOMPARE(m_f.Label7->text(), before.recordHolder);
    }
    QCOMPARE(QFile::exists(QStringLiteral("players.dat")), bool(m_file));
    if (m_file)
        QCOMPARE(m_game.filebytes(), *m_file);
}

// Checked after every tick, so the failure texts are only made for a failure.
void Soak::checkTick() {
    const TrailList& trail = m_f.ListBox1;
    const int count = trail.count();
    // The snake grows by at most one cell a tick: the list is rebuilt by every game start.
    if (count % 2 != 1 || count < 3 || count > 3 + 2 * m_gameTicks)
        QFAIL(qPrintable(QStringLiteral("trail list of %1 items").arg(count)));
    longestTrail = qMax(longestTrail, (count - 1) / 2);
    if (m_f.headx != trail.newestx() || m_f.heady != trail.newesty())
        QFAIL("the head is not the trail's newest cell");
    if (m_f.headx < 0 || m_f.headx > 480 || m_f.headx % 20 != 0 || m_f.heady < 0 ||
        m_f.heady > 380 || m_f.heady % 20 != 0)
        QFAIL(qPrintable(QStringLiteral("head at (%1, %2)").arg(m_f.headx).arg(m_f.heady)));

    // The trail's cells: food and poison are never placed on one, and the head paints over
    // whatever it enters, so none of them is blue or red.
    std::array<bool, 500> listed{};
    for (int i = 1; i + 1 < count; i += 2)
        listed[static_cast<std::size_t>(trail.item(i + 1).toInt() / 20 * 25 +
                                        trail.item(i).toInt() / 20)] = true;

    int food = 0;
    int heads = 0;
    int bites = 0;
    int empty = 0;
    for (int y = 0; y < 400; y += 20) {
        for (int x = 0; x < 500; x += 20) {
            const TColor colour = m_f.probecell(x, y);
            if (!isCellColour(colour))
                QFAIL(qPrintable(QStringLiteral("cell (%1, %2) is %3")
                                     .arg(x)
                                     .arg(y)
                                     .arg(colour, 6, 16, QLatin1Char('0'))));
            if (listed[static_cast<std::size_t>(y / 20 * 25 + x / 20)]) {
                if (colour == clBlue || colour == clRed)
                    QFAIL(qPrintable(QStringLiteral("%1 on (%2, %3), a cell of the trail")
                                         .arg(colour == clBlue ? "food" : "poison")
                                         .arg(x)
                                         .arg(y)));
                listedEmptyCells += colour == clSilver ? 1 : 0;
            }
            if (colour == clBlue) {
                ++food;
                m_food = QPoint(x, y);
            }
            heads += colour == clLime ? 1 : 0;
            empty += colour == clSilver ? 1 : 0;
            bites += colour == clYellow ? 1 : 0;
        }
    }
    if (food > 1 || heads > 1 || bites > 1)
        QFAIL(qPrintable(
            QStringLiteral("%1 food, %2 head and %3 bite cells").arg(food).arg(heads).arg(bites)));
    if (food == 0)
        m_food = QPoint(-1, -1);
    fullBoards += empty == 0 ? 1 : 0;
    m_emptyCells = empty;

    const std::optional<int> score = intOf(m_f.Label2->text());
    const std::optional<int> lives = intOf(m_f.Label4->text());
    if (!score || *score < 0 || !lives || *lives < 0)
        QFAIL(qPrintable(
            QStringLiteral("score '%1', lives '%2'").arg(m_f.Label2->text(), m_f.Label4->text())));
    if (m_f.Label1->text() == kStop) {
        if (!m_f.Timer1->enabled() || *lives == 0)
            QFAIL("the game goes on without its timer or without lives");
        const TColor head = m_f.probecell(m_f.headx, m_f.heady);
        if (head != clLime && head != clYellow && head != clTeal)
            QFAIL(qPrintable(QStringLiteral("the head cell is %1").arg(head, 6, 16)));
    }
    if (ticks % 61 == 0)
        checkTrail();
}

// Every cell of the trail lies on the board, each next to the one before it.
void Soak::checkTrail() {
    const QList<QPoint> cells = m_game.trail();
    QCOMPARE(cells.size(), (m_f.ListBox1.count() - 1) / 2);
    for (qsizetype i = 0; i < cells.size(); ++i) {
        const QPoint c = cells[i];
        QVERIFY(c.x() >= 0 && c.x() <= 480 && c.x() % 20 == 0);
        QVERIFY(c.y() >= 0 && c.y() <= 380 && c.y() % 20 == 0);
        if (i > 0)
            QCOMPARE((c - cells[i - 1]).manhattanLength(), 20);
    }
}

// The records panel shows the table's label, score and holder of each record.
void Soak::checkPanel() {
    QVERIFY(m_file);
    m_table = TextList::fromBytes(*m_file);
    const QStringList panel = m_f.Memo2->toPlainText().split(QLatin1Char('\n'));
    QVERIFY(panel.size() >= 14);
    for (int k = 1; k <= 11; ++k) {
        const QString expected = m_table.value(3 * k - 3) + QStringLiteral("  /  ") +
                                 m_table.value(3 * k - 2) + QStringLiteral("  /  ") +
                                 m_table.value(3 * k - 1);
        QCOMPARE(panel[k + 2], expected);
    }
}

void Soak::pressKey(int key) {
    const bool arrowReachesGame = QApplication::focusWidget() != m_f.CheckBox1;
    act([&] { m_game.key(key); }, false);
    if (QTest::currentTestFailed() || !arrowReachesGame)
        return;
    switch (key) {
    case Qt::Key_Up:
        QCOMPARE(m_f.direction, 8);
        break;
    case Qt::Key_Down:
        QCOMPARE(m_f.direction, 2);
        break;
    case Qt::Key_Left:
        QCOMPARE(m_f.direction, 4);
        break;
    case Qt::Key_Right:
        QCOMPARE(m_f.direction, 6);
        break;
    default:
        break;
    }
}

// A direction whose next cell is empty or food: the current one while it is safe (mostly),
// else the safe one that gets closer to the food and leaves the most ways on; none (0) when
// the current direction is kept or nothing is safe.
int Soak::steer() {
    struct Way {
        int code;
        int key;
        int dx;
        int dy;
    };
    static constexpr Way ways[] = {{6, Qt::Key_Right, 20, 0},
                                   {4, Qt::Key_Left, -20, 0},
                                   {8, Qt::Key_Up, 0, -20},
                                   {2, Qt::Key_Down, 0, 20}};
    auto open = [&](int x, int y) {
        if (x < 0 || x > 480 || y < 0 || y > 380)
            return false;
        const TColor c = m_f.probecell(x, y);
        return c == clSilver || c == clBlue;
    };
    auto distance = [&](int x, int y) {
        return m_food.x() < 0 ? 0 : qAbs(m_food.x() - x) + qAbs(m_food.y() - y);
    };
    const int here = distance(m_f.headx, m_f.heady);
    int best = 0;
    int bestWeight = -1;
    for (const Way& w : ways) {
        const int x = m_f.headx + w.dx;
        const int y = m_f.heady + w.dy;
        if (!open(x, y))
            continue;
        if (w.code == m_f.direction && chance(0.5))
            return 0;
        int exits = 0;
        for (const Way& next : ways)
            exits += open(x + next.dx, y + next.dy) ? 1 : 0;
        const int weight = (distance(x, y) < here ? 6 : 0) + 2 * qMin(exits, 2) + pick(2);
        if (weight > bestWeight) {
            bestWeight = weight;
            best = w.code == m_f.direction ? 0 : w.key;
        }
    }
    return best;
}

// A four-cell snake that goes round a 2 x 2 block never bites itself: each target is the cell
// its tail has just left. In poison mode it so lives on until the board has no empty cell
// left, and on after that. Returns false while the snake is not circling.
bool Soak::circleStep() {
    struct Loop {
        int keys[4];
        QPoint cells[3]; // the block's other cells, from the head
    };
    static const Loop loops[] = {
        {{Qt::Key_Right, Qt::Key_Down, Qt::Key_Left, Qt::Key_Up},
         {QPoint(20, 0), QPoint(20, 20), QPoint(0, 20)}},
        {{Qt::Key_Left, Qt::Key_Up, Qt::Key_Right, Qt::Key_Down},
         {QPoint(-20, 0), QPoint(-20, -20), QPoint(0, -20)}},
        {{Qt::Key_Right, Qt::Key_Up, Qt::Key_Left, Qt::Key_Down},
         {QPoint(20, 0), QPoint(20, -20), QPoint(0, -20)}},
        {{Qt::Key_Left, Qt::Key_Down, Qt::Key_Right, Qt::Key_Up},
         {QPoint(-20, 0), QPoint(-20, 20), QPoint(0, 20)}},
    };
    if (m_loop < 0) {
        if (m_f.ListBox1.count() != 9)
            return false;
        const QPoint head(m_f.headx, m_f.heady);
        for (int i = 0; i < 4 && m_loop < 0; ++i) {
            bool free = true;
            for (const QPoint& offset : loops[i].cells) {
                const QPoint c = head + offset;
                free = free && c.x() >= 0 && c.x() <= 480 && c.y() >= 0 && c.y() <= 380 &&
                       m_f.probecell(c.x(), c.y()) == clSilver;
            }
            if (free) {
                m_loop = i;
                m_loopStep = 0;
            }
        }
        if (m_loop < 0)
            return false;
    }
    pressKey(loops[m_loop].keys[m_loopStep++ % 4]);
    // Once the board has stayed full for a while the player has seen enough.
    m_fullTicks += m_emptyCells == 0 ? 1 : 0;
    if (m_fullTicks > 200)
        pressKey(Qt::Key_Escape);
    return true;
}

void Soak::gameStep() {
    static constexpr int arrows[] = {Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right};
    // One tick of the running game, then the checks that hold after every tick.
    const auto tick = [&] {
        if (QTest::currentTestFailed() || !m_f.Timer1->enabled())
            return;
        act([&] { guarded([&] { m_f.Timer1Timer(); }); }, true);
        if (QTest::currentTestFailed())
            return;
        ++ticks;
        ++m_gameTicks;
        checkTick();
    };
    if (m_circler && m_f.ListBox1.count() <= 9) {
        if (circleStep()) {
            tick();
            return;
        }
        if (const int key = steer())
            pressKey(key);
    } else if (chance(m_skill)) {
        if (const int key = steer())
            pressKey(key);
    } else if (chance(0.25)) {
        pressKey(arrows[pick(4)]);
    }
    if (QTest::currentTestFailed())
        return;
    if (chance(0.002))
        pressKey(Qt::Key_Pause);
    else if (chance(0.0005))
        pressKey(Qt::Key_Escape);
    else if (chance(0.0003))
        act([&] { m_game.click(m_f.Label1); }, false);
    else if (chance(0.001))
        pressKey(pick(2) ? Qt::Key_H : Qt::Key_Return);
    tick();
}

void Soak::pausedStep() {
    static constexpr int keys[] = {Qt::Key_Pause, Qt::Key_Pause,  Qt::Key_Pause,  Qt::Key_Up,
                                   Qt::Key_Left,  Qt::Key_Escape, Qt::Key_Return, Qt::Key_H};
    if (chance(0.1))
        act([&] { m_game.click(m_f.Label1); }, false);
    else
        pressKey(keys[pick(static_cast<int>(std::size(keys)))]);
}

// A start that could not read the records file: set up, but not running.
void Soak::setUpStep() {
    switch (pick(3)) {
    case 0:
        pressKey(Qt::Key_Pause);
        break;
    case 1:
        pressKey(Qt::Key_Escape);
        break;
    default:
        act([&] { m_game.click(m_f.Label1); }, false);
        break;
    }
}

void Soak::writeFile(const QByteArray& bytes) {
    QFile file(QStringLiteral("players.dat"));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
    m_file = bytes;
}

// Changes players.dat behind the game's back, as a player editing it by hand would.
void Soak::sabotage() {
    ++sabotages;
    QStringList lines = m_file ? TextList::fromBytes(*m_file) : defaultrecordtable();
    switch (pick(5)) {
    case 0:
        if (!m_file) {
            writeFile(defaultrecordsfile());
            return;
        }
        QVERIFY(QFile::remove(QStringLiteral("players.dat")));
        m_file.reset();
        return;
    case 1:
        writeFile(defaultrecordsfile());
        return;
    case 2: {
        static const char* const scores[] = {"abc", " 7 ",  "$1F", "-$80000000", "99999999999",
                                             "",    "0x10", "  3", "-5"};
        while (lines.size() < RecordTableLines)
            lines << QString();
        const int line = pick(11) * 3 + 1;
        lines[line] = QString::fromLatin1(scores[pick(static_cast<int>(std::size(scores)))]);
        writeFile(recordsfile(lines));
        return;
    }
    case 3:
        writeFile(recordsfile(defaultrecordtable().mid(0, pick(RecordTableLines))));
        return;
    default:
        lines << QStringLiteral("kept line %1").arg(pick(1000)) << QString();
        writeFile(recordsfile(lines));
        return;
    }
}

void Soak::betweenGamesStep() {
    if (m_f.Memo2->isVisible()) {
        pressKey(chance(0.7) ? Qt::Key_H : Qt::Key_Return);
        return;
    }
    if (chance(0.01)) {
        sabotage();
        return;
    }
    if (chance(0.3)) {
        if (chance(0.5))
            m_f.CheckBox1->click();
        else
            m_game.click(m_f.CheckBox1);
        QCOMPARE(m_f.SpinEdit1->isEnabled(), m_f.CheckBox1->isChecked());
    }
    if (m_f.SpinEdit1->isEnabled() && chance(0.3)) {
        if (chance(0.7)) {
            m_f.SpinEdit1->setValue(1 + pick(10));
        } else {
            static const char* const typed[] = {"0", "11", "-4", "7", "10", "1", "99"};
            m_f.SpinEdit1->setFocus();
            QTest::keyClick(m_f.SpinEdit1, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(m_f.SpinEdit1,
                             QString::fromLatin1(typed[pick(static_cast<int>(std::size(typed)))]));
        }
    }
    if (chance(0.04)) {
        pressKey(Qt::Key_H);
        return;
    }
    if (chance(0.5)) {
        // Each game its own player: careless, fair, careful, or one who circles in a corner of
        // a board that poison every tick or two soon fills.
        static constexpr double skills[] = {0.0, 0.6, 0.9, 0.97};
        m_skill = skills[pick(4)];
        m_circler = chance(0.1);
        m_loop = -1;
        m_fullTicks = 0;
        if (m_circler) {
            if (!m_f.CheckBox1->isChecked())
                m_f.CheckBox1->click();
            m_f.SpinEdit1->setValue(1 + pick(2));
        }
        if (chance(0.7))
            pressKey(Qt::Key_Return);
        else
            act([&] { m_game.click(m_f.Label1); }, false);
    }
}

void Soak::run(qint64 target) {
    const qint64 warmTicks = target / 10;
    for (qint64 steps = 0; ticks < target; ++steps) {
        QVERIFY2(steps < 20 * target + 1000, "the bot stopped making progress");
        const QString caption = m_f.Label1->text();
        if (caption == kStart)
            betweenGamesStep();
        else if (caption == kPause)
            pausedStep();
        else if (m_f.Timer1->enabled())
            gameStep();
        else
            setUpStep();
        if (QTest::currentTestFailed())
            return;
        if (rssWarm < 0 && ticks >= warmTicks)
            rssWarm = residentKiB();
    }
    rssEnd = residentKiB();
}

// The offscreen platform warns once for every message box shown; thousands of boxes would
// bury the test's own output.
QtMessageHandler previousHandler = nullptr;
void quietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message == QLatin1String("This plugin does not support propagateSizeHints()"))
        return;
    previousHandler(type, context, message);
}

quint32 soakSeed() {
    bool ok = false;
    const uint seed = qEnvironmentVariable("VELMORA_SOAK_SEED").toUInt(&ok);
    return ok ? seed : 20240611u;
}

qint64 soakTicks() {
    bool ok = false;
    const qint64 ticks = qEnvironmentVariable("VELMORA_SOAK_TICKS").toLongLong(&ok);
    return ok && ticks > 0 ? ticks : 200000;
}

} // namespace

class SoakTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void botPlaysManyGames();
};

void SoakTest::botPlaysManyGames() {
    const quint32 seed = soakSeed();
    const qint64 target = soakTicks();
    qInfo("soak: seed %u (VELMORA_SOAK_SEED), %lld ticks (VELMORA_SOAK_TICKS)", seed,
          static_cast<long long>(target));

    previousHandler = qInstallMessageHandler(quietHandler);
    const QByteArray bytes = defaultrecordsfile();
    GameFixture game(&bytes);
    game.create(seed);
    Soak soak(game, seed);
    QElapsedTimer clock;
    clock.start();
    soak.run(target);
    qInfo("soak: %lld ticks, %d games started, %d ended, %d records saved, %d boxes answered, "
          "%d file changes, longest trail %d cells, best score %d, %.1f s",
          static_cast<long long>(soak.ticks), soak.gamesStarted, soak.gamesEnded, soak.recordsSaved,
          soak.boxes, soak.sabotages, soak.longestTrail, soak.bestScore,
          static_cast<double>(clock.elapsed()) / 1000.0);
    qInfo("soak: game overs by wall %d, self-bite %d, poison %d; %d pauses, %d failed starts, "
          "%d unreadable records, %d records panels, %d ticks on a board without an empty cell",
          soak.gameOvers[0], soak.gameOvers[1], soak.gameOvers[2], soak.pauses, soak.failedStarts,
          soak.unreadableRecords, soak.panels, soak.fullBoards);
    qInfo("soak: %lld cell-ticks of a silver cell still in the trail list",
          static_cast<long long>(soak.listedEmptyCells));
    if (QTest::currentTestFailed()) {
        qInfo("soak: failed after tick %lld of seed %u", static_cast<long long>(soak.ticks), seed);
        return;
    }
    QCOMPARE(soak.strayTicks(), 0);
    QVERIFY(soak.gamesEnded > 0);
    QVERIFY(soak.recordsSaved > 0);

    // The record table never grows beyond what the file holds.
    QVERIFY(game.form().Memo1.count() <= RecordTableLines + 2 * soak.sabotages);
    qInfo("soak: resident memory %lld KiB after the first tenth of the ticks, %lld KiB at the end",
          static_cast<long long>(soak.rssWarm), static_cast<long long>(soak.rssEnd));
#ifndef VELMORA_SOAK_ASAN
    // Without the address sanitizer's quarantine, memory must not grow with the games played.
    if (target >= 100000 && soak.rssWarm > 0)
        QVERIFY2(soak.rssEnd - soak.rssWarm < 8 * 1024,
                 qPrintable(QStringLiteral("grew by %1 KiB").arg(soak.rssEnd - soak.rssWarm)));
#endif
}

QTEST_MAIN(SoakTest)
#include "test_soak.moc"

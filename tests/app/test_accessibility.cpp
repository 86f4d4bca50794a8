// What a screen reader is told of the real windows through Qt's accessibility interfaces: the
// main window's role, the game's keys, the value labels and what their changes tell, the start
// label and the records link, the records panel's caret, the spin box's value and limits, the
// name field's name, the focus.
#include "common/gamefixture.h"
#include "records/tform2.h"
#include "support/accessibility.h"
#include "support/colors.h"
#include "support/cp1251.h"
#include "support/label.h"
#include "support/spinedit.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QHash>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <utility>

namespace {

QAccessibleInterface* accessible(QObject* object) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(object);
    if (!a)
        qFatal("no accessible interface for %s", object->metaObject()->className());
    return a;
}

// What the main window's announcer tells, each text with the role and name a screen reader then
// reads from it.
class Told {
public:
    Told() {
        setAnnouncementListener([this](QWidget* announcer, const QString& text) {
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(announcer);
            const bool notification = a && a->role() == QAccessible::Notification &&
                                      a->text(QAccessible::Name) == text &&
                                      announcer->parentWidget() == Form1;
            m_texts << (notification ? text : QStringLiteral("(not the window's notification)"));
        });
    }
    ~Told() { setAnnouncementListener(nullptr); }
    Told(const Told&) = delete;
    Told& operator=(const Told&) = delete;

    // Lets the event loop tell what is pending; returns what was told since the last call.
    QStringList take() {
        QCoreApplication::sendPostedEvents();
        return std::exchange(m_texts, {});
    }

private:
    QStringList m_texts;
};

// A records file whose record for poison every 5 moves (lines 13 and 14) is 7 by Вася.
QByteArray recordOf7() {
    QStringList lines = decodeCp1251(defaultrecordsfile()).split(QStringLiteral("\r\n"));
    lines.removeLast(); // after the last CR LF
    lines[13] = QStringLiteral("7");
    lines[14] = QStringLiteral("Вася");
    return recordsfile(lines);
}

} // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void mainWindowIsAFrame();
    void valueLabels_data();
    void valueLabels();
    void changesAreTold_data();
    void changesAreTold();
    void clickableLabels_data();
    void clickableLabels();
    void recordsPanelReadByTheCaret();
    void spinBoxValue_data();
    void spinBoxValue();
    void winnerDialogNamed();
    void focusAfterPanelHidden_data();
    void focusAfterPanelHidden();
};

void AccessibilityTest::mainWindowIsAFrame() {
    const QByteArray bytes = defaultrecordsfile();
    GameFixture game(&bytes);
    game.create();
    QAccessibleInterface* a = accessible(&game.form());
    QCOMPARE(a->role(), QAccessible::Window);
    QCOMPARE(a->text(QAccessible::Name), QStringLiteral("Velmora v1.0"));
    // Its controls are still its children; the winner dialog is a window of its own.
    int controls = 0;
    for (QWidget* w : game.form().findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        controls += w->isWindow() ? 0 : 1;
    QCOMPARE(a->childCount(), controls);
    // The winner dialog stays a dialog.
    QCOMPARE(accessible(Form2)->role(), QAccessible::Dialog);
    // The game's keys, which no control that takes the focus shows, are the description of the
    // control focused as the window is activated, the check box; the window itself does not say
    // them too (a screen reader that says the window's description would say them twice).
    QCOMPARE(QApplication::focusWidget(), game.form().CheckBox1);
    const QString keys = accessible(game.form().CheckBox1)->text(QAccessible::Description);
    for (const char* key : {"Enter — начать игру", "стрелки — направление", "Pause — пауза",
                            "Esc — остановить игру", "H — лучшие результаты"})
        QVERIFY2(keys.contains(QString::fromUtf8(key)), qPrintable(keys));
    QVERIFY2(!a->text(QAccessible::Description).contains(QStringLiteral("Enter")),
             qPrintable(a->text(QAccessible::Description)));
}

void AccessibilityTest::valueLabels_data() {
    QTest::addColumn<QString>("value");   // the label's member name
    QTest::addColumn<QString>("caption"); // its caption's, empty when it has none
    QTest::addColumn<QString>("description");
    QTest::newRow("lives") << QStringLiteral("Label4") << QStringLiteral("Label3") << QString();
    QTest::newRow("score") << QStringLiteral("Label2") << QStringLiteral("Label6") << QString();
    QTest::newRow("record score") << QStringLiteral("Label10") << QStringLiteral("Label8")
                                  << QString();
    QTest::newRow("record holder: no caption, a description")
        << QStringLiteral("Label7") << QString() << QStringLiteral("Владелец рекорда");
}

// A value label is named by its value alone and labelled by its caption, so that a screen
// reader's review of the window says each caption once ("Жизни: 0").
void AccessibilityTest::valueLabels() {
    QFETCH(QString, value);
    QFETCH(QString, caption);
    QFETCH(QString, description);
    const QByteArray bytes = defaultrecordsfile();
    GameFixture game(&bytes);
    game.create();
    TForm1& f = game.form();
    const QHash<QString, Label*> labels{
        {QStringLiteral("Label2"), f.Label2},  {QStringLiteral("Label3"), f.Label3},
        {QStringLiteral("Label4"), f.Label4},  {QStringLiteral("Label6"), f.Label6},
        {QStringLiteral("Label7"), f.Label7},  {QStringLiteral("Label8"), f.Label8},
        {QStringLiteral("Label10"), f.Label10}};
    Label* label = labels.value(value);
    QAccessibleInterface* a = accessible(label);
    QCOMPARE(a->role(), QAccessible::StaticText);
    QCOMPARE(a->text(QAccessible::Name), label->text());
    QCOMPARE(a->text(QAccessible::Description), description);
    const auto labelledBy = a->relations(QAccessible::Label);
    if (caption.isEmpty()) {
        QVERIFY(labelledBy.isEmpty());
        return;
    }
    Label* captionLabel = labels.value(caption);
    QCOMPARE(labelledBy.size(), 1);
    QCOMPARE(labelledBy.first().first->object(), captionLabel);
    QVERIFY(captionLabel->text().endsWith(QLatin1Char(':')));
    QVERIFY(!a->text(QAccessible::Name).contains(captionLabel->text()));
    const auto labels2 = accessible(captionLabel)->relations(QAccessible::Labelled);
    QCOMPARE(labels2.size(), 1);
    QCOMPARE(labels2.first().first->object(), label);
}

void AccessibilityTest::changesAreTold_data() {
    QTest::addColumn<int>("action");
    QTest::addColumn<QStringList>("told"); // what each step tells, in order
    QTest::newRow("a game's start: the lives") << 0 << QStringList{QStringLiteral("Жизни: 1")};
    QTest::newRow("a start that shows another record: lives and record told as one")
        << 1 << QStringList{QStringLiteral("Жизни: 1, Рекорд: 7, Владелец рекорда: Вася")};
    QTest::newRow("food: the score") << 2 << QStringList{QStringLiteral("Собрано: 1")};
    QTest::newRow("the tenth food: score and the life told as one")
        << 3 << QStringList{QStringLiteral("Собрано: 10, Жизни: 2")};
    QTest::newRow("a tick onto an empty cell: nothing") << 4 << QStringList();
    QTest::newRow("a start again with the values unchanged: nothing") << 5 << QStringList();
    QTest::newRow("H: the panel shown, H again: hidden")
        << 6
        << QStringList{QStringLiteral("Лучшие результаты показаны"),
                       QStringLiteral("Лучшие результаты скрыты")};
    QTest::newRow("a new record confirmed: the record and its holder")
        << 7 << QStringList{QStringLiteral("Рекорд: 3, Владелец рекорда: Зоя")};
}

// What changes on the screen without the focus moving is told to a screen reader, once, when it
// changes: each counter with what it counts, the records panel shown or hidden.
void AccessibilityTest::changesAreTold() {
    QFETCH(int, action);
    QFETCH(QStringList, told);
    const QByteArray bytes = action == 1 ? recordOf7() : defaultrecordsfile();
    GameFixture game(&bytes);
    game.create();
    TForm1& f = game.form();
    Told listener;
    QStringList heard;
    const auto start = [&] {
        game.key(Qt::Key_Return);
        QCOMPARE(f.Label1->text(), QStringLiteral("Стоп"));
    };
    switch (action) {
    case 0:
    case 1:
        start();
        break;
    case 2:
    case 3:
        start();
        if (action == 3)
            f.Label2->setText(QStringLiteral("9"));
        listener.take();
        f.setbrush(clGreen);
        f.drawblue();
        break;
    case 4:
        start();
        listener.take();
        game.paintboard({QString(), QString(), QString(), QString(), QString(), QString(),
                         QString(), QString(), QString(), QStringLiteral("............H")});
        game.settrail({QPoint(240, 180)});
        f.Timer1Timer();
        QCOMPARE(f.headx, 260);
        break;
    case 5:
        start();
        game.key(Qt::Key_Escape);
        listener.take();
        start();
        break;
    case 6:
        game.key(Qt::Key_H);
        QVERIFY(f.Memo2->isVisible());
        heard << listener.take();
        game.key(Qt::Key_H);
        QVERIFY(!f.Memo2->isVisible());
        break;
    case 7:
        start();
        f.Label2->setText(QStringLiteral("3"));
        listener.take();
        f.storenewrecord(QStringLiteral("Зоя"));
        break;
    default:
        QFAIL("no such action");
    }
    heard << listener.take();
    QCOMPARE(heard, told);
    // The announcer is no control: hidden, never focused.
    if (QWidget* announcer = accessibleAnnouncer(&f)) {
        QVERIFY(!announcer->isVisible());
        QCOMPARE(announcer->focusPolicy(), Qt::NoFocus);
    }
}

void AccessibilityTest::clickableLabels_data() {
    QTest::addColumn<QString>("which");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("key"); // the key its description names
    QTest::addColumn<bool>("inGame"); // pressed during a game
    QTest::newRow("start label: a button, Enter")
        << QStringLiteral("Label1") << int(QAccessible::Button) << QStringLiteral("Старт")
        << QStringLiteral("Enter — начать игру") << false;
    QTest::newRow("start label during a game: Стоп, Esc")
        << QStringLiteral("Label1") << int(QAccessible::Button) << QStringLiteral("Стоп")
        << QStringLiteral("Esc — остановить") << true;
    QTest::newRow("records link: a link, H")
        << QStringLiteral("Label11") << int(QAccessible::Link) << QStringLiteral("рекорды")
        << QStringLiteral("H — показать или скрыть лучшие результаты") << false;
    QTest::newRow("records link during a game: hidden, a press does nothing")
        << QStringLiteral("Label11") << int(QAccessible::Link) << QStringLiteral("рекорды")
        << QStringLiteral("H —") << true;
}

// The start label and the records link are a button and a link to a screen reader, named by
// their text, telling their keys; their press action is a click, and only what a click would be.
void AccessibilityTest::clickableLabels() {
    QFETCH(QString, which);
    QFETCH(int, role);
    QFETCH(QString, name);
    QFETCH(QString, key);
    QFETCH(bool, inGame);
    const QByteArray bytes = defaultrecordsfile();
    GameFixture game(&bytes);
    game.create();
    TForm1& f = game.form();
    if (inGame)
        game.key(Qt::Key_Return);
    Label* label = which == QStringLiteral("Label1") ? f.Label1 : f.Label11;
    QAccessibleInterface* a = accessible(label);
    QCOMPARE(int(a->role()), role);
    QCOMPARE(a->text(QAccessible::Name), name);
    QVERIFY2(a->text(QAccessible::Description).contains(key),
             qPrintable(a->text(QAccessible::Description)));
    QVERIFY(!a->state().focusable);
    QAccessibleActionInterface* actions = a->actionInterface();
    QVERIFY(actions);
    QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    actions->doAction(QAccessibleActionInterface::pressAction());
    if (label == f.Label1) {
        // A click starts a game, and stops a running one.
        QCOMPARE(f.Label1->text(), inGame ? QStringLiteral("Старт") : QStringLiteral("Стоп"));
        QCOMPARE(a->text(QAccessible::Name), f.Label1->text());
    } else {
        QCOMPARE(f.Memo2->isVisible(), !inGame);
    }
}

// The records panel is read-only with a keyboard caret, not drawn: Down moves it a row at a
// time, and the row at the caret is the panel's row.
void AccessibilityTest::recordsPanelReadByTheCaret() {
    const QByteArray bytes = defaultrecordsfile();
    GameFixture game(&bytes);
    game.create();
    TForm1& f = game.form();
    QVERIFY(f.Memo2->isReadOnly());
    QVERIFY(f.Memo2->textInteractionFlags() & Qt::TextSelectableByKeyboard);
    QCOMPARE(f.Memo2->cursorWidth(), 0);
    game.key(Qt::Key_H);
    QVERIFY(f.Memo2->isVisible());
    f.Memo2->setFocus(Qt::TabFocusReason);
    const QStringList rows = f.Memo2->toPlainText().split(QLatin1Char('\n'));
    QCOMPARE(rows.size(), 14);
    QAccessibleTextInterface* text = accessible(f.Memo2)->textInterface();
    QVERIFY(text);
    QCOMPARE(text->cursorPosition(), 0);
    int start = 0;
    for (int row = 1; row < rows.size(); ++row) {
        start += int(rows[row - 1].size()) + 1;
        game.key(Qt::Key_Down);
        QCOMPARE(text->cursorPosition(), start);
        int lineStart = -1;
        int lineEnd = -1;
        const QString line =
            text->textAtOffset(start, QAccessible::LineBoundary, &lineStart, &lineEnd);
        QCOMPARE(line.chopped(line.endsWith(QLatin1Char('\n')) ? 1 : 0), rows[row]);
    }
    // A game's keys reach the window as before: the direction follows the arrows.
    QCOMPARE(f.direction, 2);
    QVERIFY(f.Memo2->textCursor().selectedText().isEmpty());
}

void AccessibilityTest::spinBoxValue_data() {
    QTest::addColumn<QString>("typed"); // typed over the whole text; empty: nothing typed
    QTest::addColumn<int>("ups");       // Up presses after that
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("text");
    QTest::newRow("as the window opens") << QString() << 0 << 5 << QStringLiteral("5");
    QTest::newRow("stepped up") << QString() << 2 << 7 << QStringLiteral("7");
    QTest::newRow("stepped up past the maximum") << QString() << 9 << 10 << QStringLiteral("10");
    QTest::newRow("typed") << QStringLiteral("3") << 0 << 3 << QStringLiteral("3");
    QTest::newRow("typed beyond the maximum, before the focus leaves")
        << QStringLiteral("15") << 0 << 15 << QStringLiteral("15");
    QTest::newRow("typed a lone sign: the minimum")
        << QStringLiteral("-") << 0 << 1 << QStringLiteral("-");
}

void AccessibilityTest::spinBoxValue() {
    QFETCH(QString, typed);
    QFETCH(int, ups);
    QFETCH(int, current);
    QFETCH(QString, text);
    const QByteArray bytes = defaultrecordsfile();
    GameFixture game(&bytes);
    game.create();
    SpinEdit* spin = game.form().SpinEdit1;
    spin->setFocus();
    if (!typed.isEmpty()) {
        spin->selectAll();
        for (const QChar ch : typed)
            QTest::sendKeyEvent(QTest::Click, spin, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
    for (int i = 0; i < ups; ++i)
        QTest::keyClick(spin, Qt::Key_Up);

    QAccessibleInterface* a = accessible(spin);
    QCOMPARE(a->role(), QAccessible::SpinBox);
    QCOMPARE(a->text(QAccessible::Name), QStringLiteral("Отрава через каждые N ходов"));
    QCOMPARE(a->text(QAccessible::Value), text);
    QAccessibleValueInterface* value = a->valueInterface();
    QVERIFY(value);
    QCOMPARE(value->minimumValue().toInt(), 1);
    QCOMPARE(value->maximumValue().toInt(), 10);
    QCOMPARE(value->minimumStepSize().toInt(), 1);
    QCOMPARE(value->currentValue().toInt(), current);
    QCOMPARE(value->currentValue().toInt(), spin->Value());
    // The text a screen reader reads and edits is the box's own.
    QAccessibleTextInterface* textInterface = a->textInterface();
    QVERIFY(textInterface);
    QCOMPARE(textInterface->text(0, textInterface->characterCount()), text);
    QVERIFY(a->editableTextInterface());
}

void AccessibilityTest::winnerDialogNamed() {
    const QByteArray bytes = defaultrecordsfile();
    GameFixture game(&bytes);
    game.create();
    QCOMPARE(accessible(Form2)->text(QAccessible::Name), QStringLiteral("Победитель!"));
    QAccessibleInterface* edit = accessible(Form2->Edit1);
    QCOMPARE(edit->role(), QAccessible::EditableText);
    QCOMPARE(edit->text(QAccessible::Name), QStringLiteral("Имя игрока"));
    QCOMPARE(accessible(Form2->Button1)->text(QAccessible::Name), QStringLiteral("ОК"));
}

void AccessibilityTest::focusAfterPanelHidden_data() {
    QTest::addColumn<bool>("panelFocused"); // the panel had the focus when H hid it
    QTest::newRow("focused panel hidden") << true;
    QTest::newRow("panel hidden while the check box had the focus") << false;
}

void AccessibilityTest::focusAfterPanelHidden() {
    QFETCH(bool, panelFocused);
    const QByteArray bytes = defaultrecordsfile();
    GameFixture game(&bytes);
    game.create();
    TForm1& f = game.form();
    QAccessibleInterface* window = accessible(&f);
    // Before the panel is focused the check box has the focus, not the window.
    QVERIFY(accessible(f.CheckBox1)->state().focused);
    QVERIFY(!window->state().focused);
    QVERIFY(window->state().focusable);

    game.key(Qt::Key_H);
    QVERIFY(f.Memo2->isVisible());
    if (panelFocused) {
        f.Memo2->setFocus(Qt::MouseFocusReason);
        QVERIFY(accessible(f.Memo2)->state().focused);
    }
    game.key(Qt::Key_H);
    QVERIFY(!f.Memo2->isVisible());

    QWidget* expected = panelFocused ? static_cast<QWidget*>(&f) : f.CheckBox1;
    QCOMPARE(QApplication::focusWidget(), expected);
    QAccessibleInterface* focused = accessible(expected);
    QVERIFY(focused->state().focused);
    QVERIFY(focused->state().focusable);
    QVERIFY(!accessible(f.Memo2)->state().focused);
    // Exactly one object of the window says it has the focus.
    int count = window->state().focused ? 1 : 0;
    for (int i = 0; i < window->childCount(); ++i)
        count += window->child(i)->state().focused ? 1 : 0;
    QCOMPARE(count, 1);
}

QTEST_MAIN(AccessibilityTest)
#include "test_accessibility.moc"

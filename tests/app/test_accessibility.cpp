// What a screen reader is told of the real windows through Qt's accessibility interfaces: the
// main window's role, the spin box's value and limits, the name field's name, the focus.
#include "common/gamefixture.h"
#include "records/tform2.h"
#include "support/spinedit.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

QAccessibleInterface* accessible(QObject* object) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(object);
    if (!a)
        qFatal("no accessible interface for %s", object->metaObject()->className());
    return a;
}

} // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void mainWindowIsAFrame();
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

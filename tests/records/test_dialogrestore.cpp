// The winner dialog minimised and restored while open: a restore is no opening, so the focus
// and what the player typed stay, and the next real opening follows the focus rule.
#include "common/gamefixture.h"
#include "records/tform2.h"
#include "support/label.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

void typetext(QWidget* widget, const QString& text) {
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

// Minimises the dialog and brings it back, as a task bar does: the window system reports the
// states, and Qt sends the dialog a hide and a show of its own (spontaneous ones).
void minimiseAndRestore() {
    Form2->setWindowState(Qt::WindowMinimized);
    QCoreApplication::processEvents();
    Form2->setWindowState(Qt::WindowNoState);
    QCoreApplication::processEvents();
}

// Ends a game with the score and lets answer handle the winner dialog once it is active.
void playto(GameFixture& game, int score, std::function<void()> answer) {
    game.answerer().act([answer = std::move(answer)](QWidget* box) {
        if (box != Form2) {
            ModalAnswerer::pressButton(box, QStringLiteral("OK"));
            return;
        }
        QVERIFY(QTest::qWaitFor([] { return QApplication::activeWindow() == Form2; }));
        answer();
    });
    game.key(Qt::Key_Return);
    game.form().Label2->setText(QString::number(score));
    game.key(Qt::Key_Escape);
}

} // namespace

class DialogRestoreTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void restoreIsNoOpening_data();
    void restoreIsNoOpening();
};

void DialogRestoreTest::restoreIsNoOpening_data() {
    QTest::addColumn<bool>("first");
    QTest::newRow("first opening, name typed over the selection") << true;
    QTest::newRow("later opening, focus moved from OK to the name") << false;
}

void DialogRestoreTest::restoreIsNoOpening() {
    QFETCH(bool, first);
    const QByteArray file = defaultrecordsfile();
    GameFixture game(&file);
    game.create();
    int score = 1;
    if (!first) {
        // A first opening closed with a click on OK: the next opening puts the focus on OK.
        playto(game, score++, [] { QTest::mouseClick(Form2->Button1, Qt::LeftButton); });
    }
    QWidget* focusAfterRestore = nullptr;
    QString textAfterRestore;
    QWidget* focusAtOpening = nullptr;
    playto(game, score, [&] {
        focusAtOpening = QApplication::focusWidget();
        // The player puts the focus on the name (it is there already at a first opening) and
        // types a name of their own.
        Form2->Edit1->setFocus(Qt::MouseFocusReason);
        Form2->Edit1->selectAll();
        typetext(Form2->Edit1, QStringLiteral("Оля"));
        minimiseAndRestore();
        focusAfterRestore = Form2->focusWidget();
        textAfterRestore = Form2->Edit1->text();
        QTest::keyClick(Form2->Edit1, Qt::Key_Return);
    });
    QCOMPARE(focusAtOpening,
             first ? static_cast<QWidget*>(Form2->Edit1) : static_cast<QWidget*>(Form2->Button1));
    QCOMPARE(focusAfterRestore, static_cast<QWidget*>(Form2->Edit1));
    QCOMPARE(textAfterRestore, QStringLiteral("Оля"));
    QCOMPARE(game.form().Label7->text(), QStringLiteral("Оля"));
    // The next opening is the next in the run (the restore counted for none): the focus
    // returns to the name, where Enter left it, and the name is not selected.
    bool selected = true;
    QWidget* focusNext = nullptr;
    playto(game, score + 1, [&] {
        focusNext = QApplication::focusWidget();
        selected = Form2->Edit1->hasSelectedText();
        QTest::keyClick(Form2->Edit1, Qt::Key_Return);
    });
    QCOMPARE(focusNext, static_cast<QWidget*>(Form2->Edit1));
    QVERIFY(!selected);
}

QTEST_MAIN(DialogRestoreTest)
#include "test_dialogrestore.moc"

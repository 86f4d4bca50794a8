// Start-up on the real main window: the records-file question, its answers and the first look.
#include "common/gamefixture.h"
#include "common/qtry.h"
#include "records/recordtable.h"
#include "support/label.h"
#include "support/rasterview.h"

#include <QAccessible>
#include <QCheckBox>
#include <QFile>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <unistd.h>

namespace {
// Compared with the box text character for character, so its LF-then-CR pair has to stay in that
// order; the failure message further down uses CR LF.
const QString kQuestion = QStringLiteral(
    "Внимание! Отсутствует файл Players.dat. Он необходим для фиксирования информации о "
    "рекордах. Хотите его создать?\n\rУбедитесь, что диск не защищен от записи");
// Used twice: as the whole second box after a refusal, and as the tail of the message shown when
// creating the file fails.
const QString kRecordsOff = QStringLiteral("Запись рекордов не будет производиться");
} // namespace

// Each test builds its own GameFixture, so no window or working folder carries over. Start-up
// boxes open inside create(), which is why their answers are queued before that call.
class StartupTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void filePresentAsksNothingAndReadsNothing();
    void missingFileAnsweredYesCreatesDefaultTable();
    void missingFileDeclined_data();
    void missingFileDeclined();
    void missingFileInUnwritableFolderSwitchesRecordsOff();
    void mainWindowLayout();
    void everyControlHasAnAccessibleName();
    void maximizeIsTurnedBack_data();
    void maximizeIsTurnedBack();
};

void StartupTest::filePresentAsksNothingAndReadsNothing() {
    // A file whose content differs from the default: if it were read now, labels would show it.
    QStringList lines = defaultrecordtable();
    // With this line changed, the Memo1.Strings comparison below can tell the built-in table from
    // the file's; had start-up loaded the file, index 13 would hold 77.
    lines[13] = QStringLiteral("77");
    const QByteArray bytes = recordsfile(lines);
    GameFixture game(&bytes);
    game.create();
    QCOMPARE(game.answerer().seen().size(), 0);
    TForm1& f = game.form();
    QCOMPARE(f.Label1->text(), QStringLiteral("Старт"));
    QCOMPARE(f.Label4->text(), QStringLiteral("0"));
    QCOMPARE(f.Label2->text(), QStringLiteral("0"));
    QCOMPARE(f.Label10->text(), QStringLiteral("0"));
    QCOMPARE(f.Label7->text(), QStringLiteral("неизвестен"));
    QVERIFY(f.Label11->isVisible());
    QVERIFY(!f.norecords);
    QCOMPARE(f.Memo1.Strings, defaultrecordtable()); // still the built-in table
    for (const QString& row : game.board())
        QCOMPARE(row, QString(25, QLatin1Char('.')));
    // Identical bytes also show that start-up did not overwrite an existing file with the default
    // table.
    QCOMPARE(game.filebytes(), bytes);
}

void StartupTest::missingFileAnsweredYesCreatesDefaultTable() {
    GameFixture game;
    game.answerer().click(QStringLiteral("&Yes"));
    game.create();
    QCOMPARE(game.answerer().seen().size(), 1);
    // A failed QCOMPARE returns from the test, so front() is reached with exactly one box in the
    // list.
    const SeenBox box = game.answerer().seen().front();
    QCOMPARE(box.title, QStringLiteral("Confirm"));
    QCOMPARE(box.text, kQuestion);
    QCOMPARE(box.icon, int(QMessageBox::Question));
    QCOMPARE(box.buttons, (QStringList{QStringLiteral("&Yes"), QStringLiteral("&No")}));
    const QByteArray bytes = game.filebytes();
    // The 33 lines spend 66 of these bytes on CR LF, leaving 135 for text at one byte a character
    // in Windows-1251.
    QCOMPARE(bytes.size(), 201);
    QCOMPARE(bytes, defaultrecordsfile());
    QVERIFY(!game.form().norecords);
    QVERIFY(game.form().Label11->isVisible());
    QCOMPARE(game.form().Label10->text(), QStringLiteral("0"));
}

// Qt Test pairs this with missingFileDeclined by the _data suffix and runs that test once per row,
// so Esc has to end in the same state as No.
void StartupTest::missingFileDeclined_data() {
    QTest::addColumn<int>("answer"); // 0: click No, 1: press Esc
    QTest::newRow("No button") << 0;
    QTest::newRow("Esc key") << 1;
}

void StartupTest::missingFileDeclined() {
    QFETCH(int, answer);
    GameFixture game;
    if (answer == 0)
        game.answerer().click(QStringLiteral("&No"));
    else
        game.answerer().key(Qt::Key_Escape);
    // Declining brings up a second box within the same create() call, so its OK is queued behind
    // the first answer.
    game.answerer().click(QStringLiteral("OK"));
    game.create();
    const auto& seen = game.answerer().seen();
    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen[1].title, QStringLiteral("Velmora"));
    QCOMPARE(seen[1].text, kRecordsOff);
    QCOMPARE(seen[1].icon, int(QMessageBox::NoIcon));
    QCOMPARE(seen[1].buttons, QStringList{QStringLiteral("OK")});
    TForm1& f = game.form();
    QVERIFY(f.norecords);
    QCOMPARE(f.Label10->text(), QStringLiteral("нет"));
    QCOMPARE(f.Label7->text(), QStringLiteral("нет"));
    QVERIFY(!f.Label11->isVisible());
    QVERIFY(!QFile::exists(game.path(QStringLiteral("players.dat"))));
}

void StartupTest::missingFileInUnwritableFolderSwitchesRecordsOff() {
    GameFixture game;
    // A players.dat that is a folder cannot be created as a file, for root too; but it
    // "exists", so instead make the working folder itself unusable: remove it.
    QDir here = QDir::current();
    // An absolute path, so it still names the same folder once that folder has become the current
    // one.
    const QString gone = here.filePath(QStringLiteral("gone"));
    QVERIFY(here.mkdir(QStringLiteral("gone")));
    QVERIFY(QDir::setCurrent(gone));
    // The folder is entered first and removed second, since a removed folder could not be entered.
    // On Unix the process then keeps a working folder in which no new file can be created.
    QVERIFY(QDir(gone).removeRecursively());
    game.answerer().click(QStringLiteral("&Yes")).click(QStringLiteral("OK"));
    game.create();
    const auto& seen = game.answerer().seen();
    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen[1].text, QStringLiteral("Не удается создать файл Players.dat для хранения "
                                          "информации о рекордах.\r\n") +
                               kRecordsOff);
    QCOMPARE(seen[1].icon, int(QMessageBox::NoIcon));
    // Yes followed by a failed creation ends in the same state as declining: the flag set, Label10
    // showing the "none" text and Label11 hidden.
    QVERIFY(game.form().norecords);
    QCOMPARE(game.form().Label10->text(), QStringLiteral("нет"));
    QVERIFY(!game.form().Label11->isVisible());
}

void StartupTest::mainWindowLayout() {
    const QByteArray bytes = defaultrecordsfile();
    GameFixture game(&bytes);
    game.create();
    TForm1& f = game.form();
    QCOMPARE(f.windowTitle(), QStringLiteral("Velmora v1.0"));
    QCOMPARE(f.size(), QSize(507, 469));
    QCOMPARE(f.minimumSize(), f.maximumSize());
    QVERIFY(!(f.windowFlags() & Qt::WindowMaximizeButtonHint));
    // 500 by 400 pixels for a board of 25 by 20 cells gives 20 pixels a cell.
    QCOMPARE(f.Image1->geometry(), QRect(4, 36, 500, 400));
    QCOMPARE(f.Label1->geometry(), QRect(8, 0, 57, 20));
    QCOMPARE(f.Label11->geometry(), QRect(8, 22, 57, 12));
    QCOMPARE(f.Label4->geometry(), QRect(144, 0, 33, 13));
    QCOMPARE(f.Label2->geometry(), QRect(144, 16, 33, 13));
    QCOMPARE(f.Label10->geometry(), QRect(232, 0, 33, 13));
    QCOMPARE(f.Label7->geometry(), QRect(184, 16, 81, 13));
    QCOMPARE(f.CheckBox1->geometry(), QRect(272, 8, 145, 17));
    // This rectangle lies inside that of Image1, so the panel covers part of the board when shown.
    QCOMPARE(f.Memo2->geometry(), QRect(144, 152, 209, 193));
    QCOMPARE(f.CheckBox1->text(), QStringLiteral("\"отрава\" через каждые"));
    QVERIFY(f.CheckBox1->isChecked());
    QVERIFY(!f.Memo2->isVisible());
    // Splitting yields one part more than there are line breaks: 13 parts mean 12 breaks, and a
    // trailing break would count as an extra line.
    QCOMPARE(f.Memo2->toPlainText().split(QLatin1Char('\n')).size(), 13);
    QCOMPARE(QApplication::focusWidget(), f.CheckBox1);
    // The frame is included, so the window with its title bar is what must be centred.
    // QRect::center() rounds to whole pixels, hence the tolerance of one.
    const QPoint offset = f.frameGeometry().center() - f.screen()->availableGeometry().center();
    QVERIFY2(qAbs(offset.x()) <= 1 && qAbs(offset.y()) <= 1,
             qPrintable(QStringLiteral("off centre by %1, %2").arg(offset.x()).arg(offset.y())));
    QCOMPARE(f.ListBox1.count(), 1);
    QCOMPARE(f.ListBox1.item(0), QStringLiteral("Ходы"));
    // Labels that size themselves must show their whole text; fixed ones must not clip it.
    for (Label* l : {f.Label1, f.Label2, f.Label3, f.Label4, f.Label5, f.Label6, f.Label7, f.Label8,
                     f.Label9, f.Label10, f.Label11, f.Label12}) {
        const QFontMetrics fm(l->font());
        QVERIFY2(fm.horizontalAdvance(l->text()) <= l->width(), qPrintable(l->text()));
        // One pixel of slack: Label11, 12 high, accepts a font height of up to 13.
        QVERIFY2(fm.height() <= l->height() + 1, qPrintable(l->text()));
    }
}

void StartupTest::everyControlHasAnAccessibleName() {
    const QByteArray bytes = defaultrecordsfile();
    GameFixture game(&bytes);
    game.create();
    TForm1& f = game.form();
    // Direct children only, which leaves out inner parts such as the spin box's line edit; hidden
    // controls are still included.
    for (QWidget* w : f.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        QVERIFY(a);
        QVERIFY2(!a->text(QAccessible::Name).isEmpty(), w->metaObject()->className());
    }
    // The counters are named by their value, which they follow (what each counts is its
    // caption's: tests/app/test_accessibility.cpp).
    const auto name = [](QWidget* w) {
        // Queried afresh on each call, so the name read after the key press is the current one.
        return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name);
    };
    QCOMPARE(name(f.Label4), QStringLiteral("0"));
    QCOMPARE(name(f.Label7), QStringLiteral("неизвестен"));
    // One Return press takes Label4 from 0 to 1 and leaves Label2 and Label10 at 0.
    game.key(Qt::Key_Return);
    QCOMPARE(name(f.Label4), QStringLiteral("1"));
    QCOMPARE(name(f.Label2), QStringLiteral("0"));
    QCOMPARE(name(f.Label10), QStringLiteral("0"));
}

void StartupTest::maximizeIsTurnedBack_data() {
    QTest::addColumn<int>("how"); // 0: showMaximized, 1: the maximized state set on the window
    QTest::newRow("showMaximized") << 0;
    QTest::newRow("window state, as a title-bar button sets it") << 1;
}

void StartupTest::maximizeIsTurnedBack() {
    QFETCH(int, how);
    const QByteArray bytes = defaultrecordsfile();
    GameFixture game(&bytes);
    game.create();
    TForm1& f = game.form();
    // Taken after create() has shown the window, so the last comparison covers its position as
    // well as its size.
    const QRect before = f.geometry();

    // The second way goes through the QWindow, bypassing the widget's own call, so the widget
    // learns of the change from an event. Or-ing keeps the other state flags.
    if (how == 0)
        f.showMaximized();
    else
        f.windowHandle()->setWindowStates(f.windowHandle()->windowStates() | Qt::WindowMaximized);

    // State changes can arrive through the event loop, so this waits for the flag to clear before
    // the geometry is compared.
    TRY_VERIFY(!(f.windowState() & Qt::WindowMaximized));
    QVERIFY(f.isVisible());
    QCOMPARE(f.size(), QSize(507, 469));
    QCOMPARE(f.geometry(), before);
}

// Supplies main() with the QApplication that widgets need. The moc file is included after it
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(StartupTest)
#include "test_startup.moc"

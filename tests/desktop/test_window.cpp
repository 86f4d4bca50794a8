// The desktop layer on plain windows, offscreen: modality as X11 has it (a close or an
// activation of a window under a modal one), a modal dialog kept open and in sight, the
// desktop's Super keys, and the game's caption.
#include "common/modalanswerer.h"
#include "common/qtry.h"
#include "desktop/caption.h"
#include "desktop/desktop.h"
#include "desktop/keys.h"

#include <QAccessible>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>

#include <memory>

namespace {

using desktop::WindowKind;

// A main window as the game's: fixed size, handed to the layer, shown and active.
std::unique_ptr<QWidget> shownmain() {
    auto main = std::make_unique<QWidget>();
    main->setWindowTitle(QStringLiteral("main"));
    main->setFixedSize(300, 200);
    desktop::manage(main.get(), WindowKind::Main);
    main->show();
    main->activateWindow();
    if (!QTest::qWaitForWindowActive(main.get()))
        qWarning("the main window did not become active");
    return main;
}

// Notes the keys that reach an object (as the main window's key preview does).
class KeyRecorder : public QObject {
public:
    QList<int> keys;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && watched->isWidgetType())
            keys << static_cast<QKeyEvent*>(event)->key();
        return false;
    }
};

} // namespace

class WindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void underModalWindow_data();
    void underModalWindow();
    void modalDialogKeptOpen_data();
    void modalDialogKeptOpen();
    void desktopKeys_data();
    void desktopKeys();
    void caption_data();
    void caption();
    void boxCaptionCloseAnswersAsEsc();
    void boxClientAreaAsWithoutCaption_data();
    void boxClientAreaAsWithoutCaption();
};

void WindowTest::underModalWindow_data() {
    QTest::addColumn<bool>("box");
    QTest::newRow("modal dialog") << false;
    QTest::newRow("message box") << true;
}

// While a modal window is open, the window system's close of the main window does nothing (on
// KWin's and mutter's Wayland it used to end the game), and an activation of the main window
// (a click on it) is handed on to the modal window. Once it is closed, both work again.
void WindowTest::underModalWindow() {
    QFETCH(bool, box);
    const std::unique_ptr<QWidget> main = shownmain();
    bool closed = true;
    bool activeAfter = false;
    ModalAnswerer answerer;
    answerer.act([&](QWidget* modal) {
        QVERIFY(QTest::qWaitForWindowActive(modal));
        closed = main->close();
        main->activateWindow();
        // The activation reaches the main window, which hands it on.
        activeAfter = QTest::qWaitFor([&] { return modal->isActiveWindow(); }) &&
                      QTest::qWaitFor([&] { return !main->isActiveWindow(); }, 50) &&
                      modal->isActiveWindow();
        if (box)
            ModalAnswerer::pressButton(modal, QStringLiteral("OK"));
        else
            static_cast<QDialog*>(modal)->accept();
    });
    if (box) {
        QMessageBox message(QMessageBox::NoIcon, QStringLiteral("box"), QStringLiteral("text"),
                            QMessageBox::NoButton, main.get());
        message.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        message.setWindowModality(Qt::ApplicationModal);
        desktop::manage(&message, WindowKind::Box);
        message.exec();
    } else {
        QDialog dialog(main.get());
        dialog.setFixedSize(100, 60);
        dialog.setModal(true);
        desktop::manage(&dialog, WindowKind::ModalDialog);
        dialog.exec();
    }
    QVERIFY(!closed);
    QVERIFY(activeAfter);
    QVERIFY(main->isVisible());
    QVERIFY(main->close());
    QVERIFY(!main->isVisible());
}

void WindowTest::modalDialogKeptOpen_data() {
    QTest::addColumn<QString>("what");
    QTest::newRow("the window system's close") << QStringLiteral("close");
    QTest::newRow("the dialog minimised") << QStringLiteral("minimise dialog");
    QTest::newRow("the dialog minimised with its main window") << QStringLiteral("minimise both");
}

// A modal dialog ends only by its own answer: the window system's close (a title-bar button
// the desktop draws, Alt+F4) is ignored, and a minimise is turned back, the main window's too
// when it went with the dialog; the dialog is active again. Its own accept then ends it.
void WindowTest::modalDialogKeptOpen() {
    QFETCH(QString, what);
    const std::unique_ptr<QWidget> main = shownmain();
    bool open = false;
    bool inSight = false;
    ModalAnswerer answerer;
    answerer.act([&](QWidget* modal) {
        QVERIFY(QTest::qWaitForWindowActive(modal));
        if (what == QLatin1String("close")) {
            // As the window system's close arrives (a spontaneous event, which the widget
            // gets as Qt's own dispatch hands it on; QDialog answers it with reject()).
            QCloseEvent close;
            QSpontaneKeyEvent::setSpontaneous(&close);
            qApp->notify(modal, &close);
        } else {
            if (what == QLatin1String("minimise both"))
                main->setWindowState(Qt::WindowMinimized);
            modal->setWindowState(Qt::WindowMinimized);
        }
        inSight = QTest::qWaitFor([&] {
            return modal->isVisible() && !modal->isMinimized() && !main->isMinimized() &&
                   modal->isActiveWindow();
        });
        open = modal->isVisible();
        static_cast<QDialog*>(modal)->accept();
    });
    QDialog dialog(main.get(), Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    dialog.setFixedSize(100, 60);
    dialog.setModal(true);
    desktop::manage(&dialog, WindowKind::ModalDialog);
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QVERIFY(open);
    QVERIFY(inSight);
    QVERIFY(!dialog.isVisible());
}

void WindowTest::desktopKeys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("reaches");
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    QTest::newRow("Super+H (KWin)") << int(Qt::Key_H) << Qt::KeyboardModifiers(Qt::MetaModifier)
                                    << QStringLiteral("h") << false;
    QTest::newRow("Super+Shift+M (weston)")
        << int(Qt::Key_M) << (Qt::MetaModifier | Qt::ShiftModifier) << QStringLiteral("M") << false;
    QTest::newRow("Super+Up (KWin)")
        << int(Qt::Key_Up) << Qt::KeyboardModifiers(Qt::MetaModifier) << QString() << false;
    QTest::newRow("Super itself") << int(Qt::Key_Super_L) << none << QString() << false;
    QTest::newRow("H") << int(Qt::Key_H) << none << QStringLiteral("h") << true;
    QTest::newRow("Shift+H") << int(Qt::Key_H) << Qt::KeyboardModifiers(Qt::ShiftModifier)
                             << QStringLiteral("H") << true;
    QTest::newRow("Ctrl+Up") << int(Qt::Key_Up) << Qt::KeyboardModifiers(Qt::ControlModifier)
                             << QString() << true;
}

// A key pressed with Super held is the desktop's: neither a control nor a key preview
// installed after the window was handed to the layer (as the main window's is) sees it.
void WindowTest::desktopKeys() {
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, text);
    QFETCH(bool, reaches);
    QWidget main;
    main.setFixedSize(200, 100);
    auto* edit = new QLineEdit(&main);
    desktop::manage(&main, WindowKind::Main);
    KeyRecorder preview;
    qApp->installEventFilter(&preview);
    main.show();
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    edit->setFocus();
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(edit, &press);
    QApplication::sendEvent(edit, &release);
    qApp->removeEventFilter(&preview);
    QCOMPARE(preview.keys.contains(key), reaches);
    QCOMPARE(edit->text(), reaches ? text : QString());
    QKeyEvent probe(QEvent::KeyPress, key, modifiers, text);
    QCOMPARE(desktop::isDesktopKey(probe), !reaches);
}

void WindowTest::caption_data() {
    QTest::addColumn<int>("buttons");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("accessibleNames"); // as a screen reader says them
    QTest::newRow("main window: minimise and close")
        << int(desktop::CaptionButton::Minimise | desktop::CaptionButton::Close)
        << QStringList{QStringLiteral("minimise"), QStringLiteral("close")}
        << QStringList{QStringLiteral("Свернуть"), QStringLiteral("Закрыть")};
    QTest::newRow("box: close") << int(desktop::CaptionButton::Close)
                                << QStringList{QStringLiteral("close")}
                                << QStringList{QStringLiteral("Закрыть")};
    QTest::newRow("winner dialog: none") << 0 << QStringList() << QStringList();
}

// The caption the game draws where Qt's title bar is off (Wayland): the window's client area
// keeps its size and its controls their places within it; the buttons are the ones asked for,
// left to right, at the caption's right end, inside the border, each a button a screen reader
// names in the game's language; close closes the window and minimise minimises it.
void WindowTest::caption() {
    QFETCH(int, buttons);
    QFETCH(QStringList, names);
    QFETCH(QStringList, accessibleNames);
    QWidget window(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    window.setFixedSize(300, 200);
    auto* child = new QPushButton(QStringLiteral("child"), &window);
    child->setGeometry(8, 8, 75, 17);
    desktop::drawCaption(&window, desktop::CaptionButtons(buttons));
    const int border = desktop::kCaptionBorder;
    const int top = border + desktop::kCaptionHeight;
    QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(window.size(), QSize(300 + 2 * border, 200 + top + border));
    QCOMPARE(window.minimumSize(), window.maximumSize());
    QCOMPARE(child->geometry(), QRect(8 + border, 8 + top, 75, 17));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QList<QToolButton*> found = window.findChildren<QToolButton*>();
    std::sort(found.begin(), found.end(),
              [](const QToolButton* a, const QToolButton* b) { return a->x() < b->x(); });
    QStringList order;
    QStringList spoken;
    for (QToolButton* b : found) {
        order << b->objectName();
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(b);
        QVERIFY(a);
        QCOMPARE(a->role(), QAccessible::Button);
        spoken << a->text(QAccessible::Name);
    }
    QCOMPARE(order, names);
    QCOMPARE(spoken, accessibleNames);
    int right = window.width() - border;
    for (qsizetype i = found.size() - 1; i >= 0; --i) {
        const QRect r(found[i]->mapTo(&window, QPoint(0, 0)), found[i]->size());
        QVERIFY2(r.right() < right && r.top() >= border && r.bottom() < top,
                 qPrintable(QStringLiteral("%1 at %2,%3").arg(order[i]).arg(r.x()).arg(r.y())));
        right = r.left();
    }
    if (names.contains(QStringLiteral("minimise"))) {
        found[names.indexOf(QStringLiteral("minimise"))]->click();
        TRY_VERIFY(window.windowHandle()->windowStates() & Qt::WindowMinimized);
        window.showNormal();
    }
    if (names.contains(QStringLiteral("close"))) {
        found[names.indexOf(QStringLiteral("close"))]->click();
        TRY_VERIFY(!window.isVisible());
    }
}

// The close button on a box's caption answers as Esc does: No on a question.
void WindowTest::boxCaptionCloseAnswersAsEsc() {
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"), QStringLiteral("?"));
    QPushButton* yes = box.addButton(QStringLiteral("&Yes"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(no);
    box.setWindowModality(Qt::ApplicationModal);
    desktop::drawCaption(&box, desktop::CaptionButton::Close);
    ModalAnswerer answerer;
    answerer.act([](QWidget* shown) {
        QToolButton* close = shown->findChild<QToolButton*>(QStringLiteral("close"));
        QVERIFY(close);
        close->click();
    });
    box.exec();
    QCOMPARE(box.clickedButton(), no);
}

void WindowTest::boxClientAreaAsWithoutCaption_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("one line") << QStringLiteral("Игра окончена");
    // Long enough to be wrapped at the width the box chooses for itself.
    QTest::newRow("wrapped") << QStringLiteral(
        "Сотрясение мозга вследствие столкновения со стеной, и ещё раз сотрясение мозга "
        "вследствие столкновения со стеной");
}

// A box sizes itself when shown; with the caption it takes the size it has without one (the
// client area it has on X11, where the frame is the manager's) and grows by the caption and
// the border: the text wraps where it wraps there (it used to lose 4 pixels of width to the
// border and wrap onto one more line).
void WindowTest::boxClientAreaAsWithoutCaption() {
    QFETCH(QString, text);
    const auto shownsize = [&text](bool caption) {
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Velmora"), text);
        box.setTextFormat(Qt::PlainText);
        box.setWindowModality(Qt::ApplicationModal);
        if (caption)
            desktop::drawCaption(&box, desktop::CaptionButton::Close);
        QSize size;
        ModalAnswerer answerer;
        answerer.act([&size](QWidget* shown) {
            size = shown->size();
            ModalAnswerer::pressButton(shown, QStringLiteral("OK"));
        });
        box.exec();
        return size;
    };
    const QSize plain = shownsize(false);
    const QSize framed = shownsize(true);
    const int border = desktop::kCaptionBorder;
    QCOMPARE(framed,
             plain.grownBy(QMargins(border, border + desktop::kCaptionHeight, border, border)));
}

QTEST_MAIN(WindowTest)
#include "test_window.moc"

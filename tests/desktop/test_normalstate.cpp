// The game's fixed-size windows against the window system's maximise and full screen, and the
// boxes' owner: the real main window, winner dialog and message boxes, offscreen.
#include "common/gamefixture.h"
#include "common/qtry.h"
#include "records/tform2.h"
#include "support/messagebox.h"

#include <QApplication>
#include <QTest>
#include <QWindow>

namespace {

enum class Which { Main, Dialog, Box };

// Puts the window into the state as a window manager would (the native window changes and the
// window system reports it), waits until the window is back in the normal state, and checks
// its size and place and how often the native state changed.
void turnsback(QWidget* window, Qt::WindowStates state) {
    QWindow* handle = window->windowHandle();
    QVERIFY(handle);
    const QRect before = window->geometry();
    // Qt reports a change of the native state when it is asked for and again when the window
    // system confirms it: the transitions are counted.
    int changes = 0;
    Qt::WindowState last = Qt::WindowNoState;
    const QMetaObject::Connection counting = QObject::connect(
        handle, &QWindow::windowStateChanged, [&changes, &last](Qt::WindowState now) {
            if (now != last)
                ++changes;
            last = now;
        });
    handle->setWindowStates(state);
    QVERIFY(handle->windowStates() & state);
    TRY_COMPARE(handle->windowStates(), Qt::WindowStates(Qt::WindowNoState));
    TRY_COMPARE(window->windowState() & ~Qt::WindowActive, Qt::WindowStates(Qt::WindowNoState));
    // Whatever is still queued runs now: a turn-back that repeats itself would show here.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QObject::disconnect(counting);
    QCOMPARE(changes, 2); // into the state, and back: one request
    QCOMPARE(handle->windowStates(), Qt::WindowStates(Qt::WindowNoState));
    QCOMPARE(window->size(), before.size());
    QCOMPARE(window->minimumSize(), before.size());
    QCOMPARE(window->maximumSize(), before.size());
    TRY_COMPARE(window->geometry(), before);
}

} // namespace

class FixedWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void staysNormal_data();
    void staysNormal();
    void boxesBelongToTheMainWindow();

private:
    std::unique_ptr<GameFixture> m_game;
};

void FixedWindowTest::init() {
    const QByteArray file = defaultrecordsfile();
    m_game = std::make_unique<GameFixture>(&file);
    m_game->create();
}

void FixedWindowTest::staysNormal_data() {
    QTest::addColumn<Which>("which");
    QTest::addColumn<Qt::WindowStates>("state");
    const Qt::WindowStates maximised(Qt::WindowMaximized);
    const Qt::WindowStates fullscreen(Qt::WindowFullScreen);
    QTest::newRow("main window maximised") << Which::Main << maximised;
    QTest::newRow("main window full screen") << Which::Main << fullscreen;
    QTest::newRow("main window maximised and full screen")
        << Which::Main << (maximised | fullscreen);
    QTest::newRow("winner dialog maximised") << Which::Dialog << maximised;
    QTest::newRow("winner dialog full screen") << Which::Dialog << fullscreen;
    QTest::newRow("message box maximised") << Which::Box << maximised;
    QTest::newRow("message box full screen") << Which::Box << fullscreen;
}

void FixedWindowTest::staysNormal() {
    QFETCH(Which, which);
    QFETCH(Qt::WindowStates, state);
    if (which == Which::Main) {
        turnsback(&m_game->form(), state);
        return;
    }
    bool checked = false;
    m_game->answerer().act([&](QWidget* box) {
        QVERIFY(QTest::qWaitForWindowExposed(box));
        turnsback(box, state);
        checked = true;
        if (box == Form2)
            Form2->reject();
        else
            ModalAnswerer::pressButton(box, QStringLiteral("OK"));
    });
    if (which == Which::Dialog)
        Form2->ShowModal();
    else
        ShowMessage(QStringLiteral("Сообщение"));
    QVERIFY(checked);
}

void FixedWindowTest::boxesBelongToTheMainWindow() {
    QWindow* mainwindow = m_game->form().windowHandle();
    QVERIFY(mainwindow);
    QList<QWindow*> parents;
    const auto note = [&parents](QWidget* box) {
        parents.append(box->windowHandle() ? box->windowHandle()->transientParent() : nullptr);
    };
    m_game->answerer()
        .act([&](QWidget* box) {
            note(box);
            ModalAnswerer::pressButton(box, QStringLiteral("OK"));
        })
        .act([&](QWidget* box) {
            note(box);
            ModalAnswerer::pressButton(box, QStringLiteral("&No"));
        });
    ShowMessage(QStringLiteral("Игра окончена"));
    ConfirmYesNo(QStringLiteral("Вопрос?"));
    QCOMPARE(parents, QList<QWindow*>({mainwindow, mainwindow}));
}

QTEST_MAIN(FixedWindowTest)
#include "test_normalstate.moc"

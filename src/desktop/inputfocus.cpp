// Gives the game's windows the input focus when no window manager does.
#include "desktop/inputfocus.h"

#include "desktop/desktop.h"
#include "desktop/guard.h"
#include "desktop/x11.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QShowEvent>
#include <QWidget>
#include <QWindow>

namespace desktop {
namespace {

bool bare() {
    return x11::available() && !x11::managerRuns();
}

// A window that was to get the focus back while it was not viewable: a manager that exits
// hands its windows back to the root one by one, each unmapped and mapped again, and the focus
// it leaves behind may come while the game's window is between the two. It takes the focus
// when it is mapped again.
QPointer<QWidget> awaitingFocus;

// On a bare display, maps again a window the game shows that a manager left unmapped when it
// exited (mutter 48 leaves every window so): it would stay unseen, and could take no focus.
void showAgain(QWidget* window) {
    if (window && window->isVisible() && !window->isMinimized() && bare())
        x11::mapAgain(window);
}

// On a bare display, gives the input focus to the open modal window, or else to the main
// window, as a window manager does when a window closes.
void returnInputFocus() {
    QWidget* target = QApplication::activeModalWidget();
    if (!target)
        target = mainWindow();
    if (!target || !target->isVisible() || target->isMinimized() || !bare())
        return;
    showAgain(target);
    awaitingFocus = x11::giveInputFocus(target) ? nullptr : target;
}

// Sees a window open and close: it takes the focus once it is mapped (exposed), and hands it on
// once Qt has finished closing it.
class FocusKeeper : public QObject {
public:
    explicit FocusKeeper(QWidget* window) : QObject(window), m_window(window) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_native && event->type() == QEvent::Expose && m_native->isExposed() &&
            (m_pending || awaitingFocus == m_window)) {
            m_pending = false;
            if (awaitingFocus == m_window)
                awaitingFocus = nullptr;
            if (bare())
                x11::giveInputFocus(m_window);
            return false;
        }
        if (watched != m_window)
            return false;
        if (event->type() == QEvent::Show && !static_cast<QShowEvent*>(event)->spontaneous()) {
            m_pending = bare();
            // Watched under a manager too: it may exit while the window is open.
            QWindow* handle = m_window->windowHandle();
            if (handle && handle != m_native) {
                m_native = handle;
                handle->installEventFilter(this);
            }
        } else if (event->type() == QEvent::Hide) {
            m_pending = false;
            // Queued on the application: a box is destroyed as soon as it has closed.
            QMetaObject::invokeMethod(
                qApp, [] { runGuarded(&returnInputFocus); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    QWidget* m_window;
    QPointer<QWindow> m_native;
    bool m_pending = false; // opened on a bare display: takes the focus when mapped
};

// A manager that takes the display over while the game holds the focus may keep it there (KWin,
// xfwm4), leave it nowhere (openbox and mutter, on a window of their own) or give it to
// another program (xfwm4 when the main window is kept above): the window left to work in (the
// open modal window, or else the main window) asks for the activation back, once.
void reclaimFocus() {
    QWidget* target = QApplication::activeModalWidget();
    if (!target)
        target = mainWindow();
    if (!target || !target->isVisible() || target->isMinimized())
        return;
    target->raise();
    target->activateWindow();
}

// A manager that exits leaves the focus nowhere (PointerRoot): the game takes it back.
void followManagers() {
    static bool connected = false;
    x11::Notifier* notifier = x11::notifier();
    if (connected || !notifier)
        return;
    connected = true;
    QObject::connect(notifier, &x11::Notifier::managerChanged, notifier, [](bool runs) {
        if (runs)
            return;
        runGuarded([] {
            for (QWidget* window : QApplication::topLevelWidgets())
                showAgain(window);
            returnInputFocus();
        });
    });
    QObject::connect(notifier, &x11::Notifier::focusLeftToNowhere, notifier,
                     [] { runGuarded(&returnInputFocus); });
    QObject::connect(notifier, &x11::Notifier::focusTakenByNewManager, notifier,
                     [] { runGuarded(&reclaimFocus); });
}

} // namespace

void followInputFocus(QWidget* window) {
    if (!x11::available())
        return;
    followManagers();
    new FocusKeeper(window);
}

} // namespace desktop

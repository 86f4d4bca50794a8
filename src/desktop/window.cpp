// The one call that hands a window to the desktop layer, and modality as X11 has it.
#include "desktop/caption.h"
#include "desktop/desktop.h"
#include "desktop/framesync.h"
#include "desktop/guard.h"
#include "desktop/inputfocus.h"
#include "desktop/keys.h"
#include "desktop/mainwindow.h"
#include "desktop/modalstate.h"
#include "desktop/normalstate.h"
#include "desktop/placement.h"
#include "desktop/wayland.h"
#include "desktop/x11.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QShowEvent>
#include <QWidget>
#include <QWindow>

#include <exception>

namespace desktop {
namespace {

// The open modal window above the given one, if any: every window of the game but the modal
// window itself (and what it opened) is under it.
QWidget* modalabove(const QWidget* window) {
    QWidget* modal = QApplication::activeModalWidget();
    return modal && modal != window && modal->isVisible() ? modal : nullptr;
}

// What the layer does at a managed window's own events besides placement, state, caption and
// focus: the main window's registration, the transient parent, and modality.
class WindowKeeper : public QObject {
public:
    WindowKeeper(QWidget* window, WindowKind kind)
        : QObject(window), m_window(window), m_kind(kind) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != m_window)
            return false;
        switch (event->type()) {
        case QEvent::Show:
            if (!static_cast<QShowEvent*>(event)->spontaneous())
                opening();
            break;
        case QEvent::Close:
            // The window system's close of a window under a modal one (KWin's close button on
            // the main window, mutter's Alt+F4 on Wayland) does nothing, as on X11.
            if (modalabove(m_window)) {
                event->ignore();
                return true;
            }
            break;
        case QEvent::WindowActivate:
            // On Wayland a click on the main window gives it the keyboard even while a modal
            // window is open (X11's managers hand it to the modal one): the activation is handed
            // on to the modal window, which is raised.
            if (QWidget* modal = modalabove(m_window))
                handon(modal);
            break;
        default:
            break;
        }
        return false;
    }

private:
    void opening() {
        filterDesktopKeys();
        if (m_kind == WindowKind::Main) {
            if (!mainWindow())
                setMainWindow(m_window);
            return;
        }
        // A box or dialog belongs to the main window: the window system keeps it above it
        // (xdg_toplevel.set_parent on Wayland, WM_TRANSIENT_FOR on X11).
        QWidget* main = mainWindow();
        QWindow* handle = m_window->windowHandle();
        if (main && main != m_window && handle && !handle->transientParent() &&
            main->windowHandle())
            handle->setTransientParent(main->windowHandle());
    }

    // On Wayland the activation is asked for with the serial of the player's press on this
    // window where it can be (GNOME's compositor takes no other); else Qt asks for it.
    void handon(QWidget* modal) {
        QPointer<QWidget> target(modal);
        QMetaObject::invokeMethod(
            this,
            [this, target] {
                runGuarded([this, target] {
                    if (!target || !target->isVisible())
                        return;
                    target->raise();
                    if (!wayland::activateForPress(target, m_window))
                        target->activateWindow();
                });
            },
            Qt::QueuedConnection);
    }

    QWidget* m_window;
    WindowKind m_kind;
};

std::function<void(const std::function<void()>&)>& installedguard() {
    static std::function<void(const std::function<void()>&)> guard;
    return guard;
}

} // namespace

void runGuarded(const std::function<void()>& handler) {
    if (const auto& guard = installedguard()) {
        guard(handler);
        return;
    }
    try {
        handler();
    } catch (const std::exception& error) {
        qCritical("Velmora: %s", error.what());
    } catch (...) {
        qCritical("Velmora: unknown failure in a window handler");
    }
}

void setHandlerGuard(std::function<void(const std::function<void()>&)> guard) {
    installedguard() = std::move(guard);
}

bool onWayland() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void manage(QWidget* window, WindowKind kind) {
    // First: a window's first filter is the last asked, and placement waits for the window's
    // own show handler.
    placeAtOpenings(window, kind == WindowKind::Main          ? Centre::PrimaryMonitor
                            : kind == WindowKind::ModalDialog ? Centre::MainWindow
                                                              : Centre::MainMonitor);
    keepNormalState(window);
    if (kind == WindowKind::ModalDialog)
        keepModalDialogState(window);
    if (onWayland()) {
        CaptionButtons buttons;
        if (kind == WindowKind::Main)
            buttons = CaptionButton::Minimise | CaptionButton::Close;
        else if (kind == WindowKind::Box)
            buttons = CaptionButton::Close;
        drawCaption(window, buttons);
    }
    followInputFocus(window);
    // On Wayland a click on a window under a modal one hands the activation on at the press
    // itself, before the player's next key can come between the compositor's token and the
    // activation (mutter refuses it then); the hand-on at WindowActivate follows as elsewhere.
    wayland::followPresses([](QWidget* pressed) {
        if (QWidget* modal = modalabove(pressed))
            wayland::activateForPress(modal, pressed);
    });
    new WindowKeeper(window, kind);
    // On Wayland a window is taken down only once Qt has handled the compositor's answer to its
    // last frame: every window of the game, from the first one handed here on.
    settleFramesAtHides();
    filterDesktopKeys();
    // Last: the manager's estimate depends on the window's type and hints, final by now.
    x11::requestFrameExtents(window);
}

} // namespace desktop

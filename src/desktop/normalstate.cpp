// Fixed-size windows kept in the normal state against maximise and full screen.
#include "desktop/normalstate.h"

#include "desktop/desktop.h"
#include "desktop/guard.h"
#include "desktop/wayland.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace desktop {
namespace {

constexpr Qt::WindowStates kTurnedBack = Qt::WindowMaximized | Qt::WindowFullScreen;

// Watches the window's state as the window system reports it (the widget's own state-change
// event) and, on Wayland, the native window's, which the compositor's answer changes first.
class NormalStateKeeper : public QObject {
public:
    explicit NormalStateKeeper(QWidget* window) : QObject(window), m_window(window) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_native && m_native && event->type() == QEvent::WindowStateChange) {
            if (m_awaitnormal && !(m_native->windowStates() & kTurnedBack)) {
                // weston's configure for the normal state, acknowledged: it takes effect with
                // the next frame, which nothing else may bring.
                m_awaitnormal = false;
                m_window->update();
            }
        }
        if (watched != m_window)
            return false;
        switch (event->type()) {
        case QEvent::WinIdChange:
        case QEvent::Show:
            watchnative();
            break;
        case QEvent::WindowStateChange:
            if (onWayland() && (m_window->windowState() & Qt::WindowMaximized)) {
                reshow();
                break;
            }
            if ((m_window->windowState() & kTurnedBack) && !m_queued && !m_afterframe) {
                if (onWayland()) {
                    // weston takes a request for the normal state into account only once the
                    // window has answered its configure with a frame: asked for after the next.
                    m_afterframe = true;
                    m_window->update();
                } else {
                    queueturnback();
                }
            }
            break;
        case QEvent::Paint:
            // The frame is handed to the compositor once this paint is done.
            if (m_afterframe) {
                m_afterframe = false;
                queueturnback();
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    // Queued: the window system's change is complete only once the current event has been
    // handled (on X11 the window manager's state is read; on Wayland the frame is sent).
    void queueturnback() {
        m_queued = true;
        QMetaObject::invokeMethod(
            this, [this] { runGuarded([this] { turnback(); }); }, Qt::QueuedConnection);
    }

    // Wayland: the compositor has maximised the window by itself (weston's Super+Shift+M) and
    // Qt has acknowledged it at the fixed size, so the window's next frame would end the
    // connection. Before that frame its surface is taken down and shown anew in the normal
    // state (the compositor places it again). The widget stays shown: hidden, a dialog would end
    // its modal loop, and the dialog stays open. Where the platform window cannot be reached
    // (a build without the Wayland part), the dialog's own setVisible is bypassed, which keeps
    // the loop on Qt 6.4, not on 6.8.
    void reshow() {
        const bool platform = wayland::setSurfaceShown(m_window, false);
        if (!platform)
            m_window->QWidget::setVisible(false);
        m_window->setWindowState(m_window->windowState() & ~kTurnedBack);
        QMetaObject::invokeMethod(
            this,
            [this, platform] {
                runGuarded([this, platform] {
                    if (!m_window)
                        return;
                    if (!platform || !wayland::setSurfaceShown(m_window, true))
                        m_window->QWidget::setVisible(true);
                    resendlimits();
                });
            },
            Qt::QueuedConnection);
    }

    // The surface shown anew gets the window's size limits again: Qt sends a new toplevel
    // none (weston then lets the player resize it). QWindow passes a limit on only when it
    // changes, so each is lifted and set back, both before the surface's next commit.
    void resendlimits() {
        QWindow* handle = m_window->windowHandle();
        if (!handle)
            return;
        const QSize min = m_window->minimumSize();
        const QSize max = m_window->maximumSize();
        handle->setMinimumSize(QSize(0, 0));
        handle->setMaximumSize(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
        handle->setMinimumSize(min);
        handle->setMaximumSize(max);
    }

    void watchnative() {
        QWindow* handle = m_window->windowHandle();
        if (!handle || handle == m_native)
            return;
        m_native = handle;
        if (onWayland())
            handle->installEventFilter(this);
    }

    void turnback() {
        m_queued = false;
        if (!m_window)
            return;
        const Qt::WindowStates state = m_window->windowState();
        if (state & kTurnedBack) {
            m_window->setWindowState(state & ~kTurnedBack);
            m_awaitnormal = onWayland();
        }
    }

    QPointer<QWidget> m_window;
    QPointer<QWindow> m_native; // the native window watched (Wayland)
    bool m_queued = false;      // a turn-back is on its way
    bool m_afterframe = false;  // a turn-back waits for the next frame (Wayland)
    bool m_awaitnormal = false; // a turn-back waits for the compositor's answer (Wayland)
};

} // namespace

void keepNormalState(QWidget* window) {
    new NormalStateKeeper(window);
}

} // namespace desktop

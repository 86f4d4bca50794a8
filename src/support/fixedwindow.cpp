// Fixed-size windows: the normal state kept against maximise and full screen, and on Wayland a
// caption bar of their own.
#include "support/fixedwindow.h"

#include "support/errorreport.h"

#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace {

constexpr Qt::WindowStates kTurnedBack = Qt::WindowMaximized | Qt::WindowFullScreen;

// Watches the window's state as the window system reports it (the widget's own state-change
// event) and, on Wayland, what the window itself asks for (Qt's title bar changes the native
// window's state directly; the widget hears of it only once the compositor has answered).
class NormalStateKeeper : public QObject {
public:
    explicit NormalStateKeeper(QWidget* window) : QObject(window), m_window(window) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_native && m_native && event->type() == QEvent::WindowStateChange) {
            // The window system reports the native state: a change it made itself, not one the
            // window asked for, so there is nothing to make room for.
            m_maybelift = false;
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
            if (onwayland() && (m_window->windowState() & Qt::WindowMaximized) && !m_lifted) {
                reshow();
                break;
            }
            if ((m_window->windowState() & kTurnedBack) && !m_queued && !m_afterframe) {
                if (onwayland()) {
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
            this, [this] { guarded([this] { turnback(); }); }, Qt::QueuedConnection);
    }

    // Wayland: the compositor has maximised the window by itself (weston's Super+Shift+M) and
    // Qt has acknowledged it at the fixed size, so the window's next frame would end the
    // connection. Before that frame its surface is taken down and shown anew in the normal
    // state (the compositor places it again). The widget's own setVisible is bypassed: for a
    // dialog it would end the dialog's modal loop, and the dialog stays open.
    void reshow() {
        m_window->QWidget::setVisible(false);
        m_window->setWindowState(m_window->windowState() & ~kTurnedBack);
        QMetaObject::invokeMethod(
            this,
            [this] {
                guarded([this] {
                    if (m_window)
                        m_window->QWidget::setVisible(true);
                });
            },
            Qt::QueuedConnection);
    }

    void watchnative() {
        QWindow* handle = m_window->windowHandle();
        if (!handle || handle == m_native)
            return;
        m_native = handle;
        if (onwayland()) {
            connect(handle, &QWindow::windowStateChanged, this, &NormalStateKeeper::nativestate);
            handle->installEventFilter(this);
        }
    }

    // Wayland: Qt's title bar has asked the compositor to maximise the window (its maximise
    // button, a double click on its title). weston answers with a configure of the maximised
    // size that the window must take in its next frame, or it ends the connection (the game
    // exits): the window may take any size until it is turned back.
    void nativestate(Qt::WindowState state) {
        if (!(state & kTurnedBack) || (m_window->windowState() & kTurnedBack) || m_lifted ||
            (m_window->windowFlags() & Qt::FramelessWindowHint))
            return;
        // Qt reports a change the window system made in the same way, followed at once by its
        // state event (see eventFilter): only a change the window asked for itself lifts the
        // limits, before the compositor's answer is read.
        m_maybelift = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!m_maybelift || !m_native)
                    return;
                m_maybelift = false;
                m_lifted = true;
                m_native->setMinimumSize(QSize(0, 0));
                m_native->setMaximumSize(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
            },
            Qt::QueuedConnection);
    }

    void turnback() {
        m_queued = false;
        if (!m_window)
            return;
        const Qt::WindowStates state = m_window->windowState();
        if (state & kTurnedBack) {
            m_window->setWindowState(state & ~kTurnedBack);
            m_awaitnormal = onwayland();
        }
        // The configure that answers this leaves the size to the window, which takes its own
        // again: the fixed size holds from here on.
        if (m_lifted && m_native) {
            m_lifted = false;
            m_native->setMinimumSize(m_window->minimumSize());
            m_native->setMaximumSize(m_window->maximumSize());
        }
    }

    QPointer<QWidget> m_window;
    QPointer<QWindow> m_native; // the native window watched (Wayland)
    bool m_queued = false;      // a turn-back is on its way
    bool m_afterframe = false;  // a turn-back waits for the next frame (Wayland)
    bool m_awaitnormal = false; // a turn-back waits for the compositor's answer (Wayland)
    bool m_lifted = false;      // the native window's size limits are lifted
    bool m_maybelift = false;   // they are about to be, unless the change was the system's
};

constexpr int kBorder = 2;
constexpr int kCaptionHeight = 20;

// The caption bar: the window's title on the active caption colour; a press drags the window.
// It keeps itself across the top of the window, and the border round the whole window, as
// the window's size changes (a message box sizes itself when shown).
class CaptionBar : public QWidget {
public:
    CaptionBar(QWidget* window, QFrame* border) : QWidget(window), m_border(border) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        window->installEventFilter(this);
        place();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parentWidget()) {
            switch (event->type()) {
            case QEvent::Resize:
                place();
                break;
            case QEvent::WindowTitleChange:
            case QEvent::ActivationChange:
                update();
                break;
            default:
                break;
            }
        }
        return false;
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const bool active = window()->isActiveWindow();
        const QPalette& pal = palette();
        painter.fillRect(rect(), active ? pal.color(QPalette::Active, QPalette::Highlight)
                                        : pal.color(QPalette::Inactive, QPalette::Dark));
        painter.setPen(active ? pal.color(QPalette::Active, QPalette::HighlightedText)
                              : pal.color(QPalette::Inactive, QPalette::Light));
        QFont bold = font();
        bold.setBold(true);
        painter.setFont(bold);
        painter.drawText(rect().adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         window()->windowTitle());
    }

    void mousePressEvent(QMouseEvent* event) override {
        event->accept();
        if (event->button() == Qt::LeftButton) {
            guarded([this] {
                if (QWindow* handle = window()->windowHandle())
                    handle->startSystemMove();
            });
        }
    }

private:
    void place() {
        const QWidget* w = parentWidget();
        m_border->setGeometry(w->rect());
        setGeometry(kBorder, kBorder, w->width() - 2 * kBorder, kCaptionHeight);
        raise();
    }

    QFrame* m_border;
};

} // namespace

bool onwayland() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void keepnormalstate(QWidget* window) {
    new NormalStateKeeper(window);
}

void drawcaptiononwayland(QWidget* window) {
    if (!onwayland())
        return;
    const QMargins frame(kBorder, kBorder + kCaptionHeight, kBorder, kBorder);
    window->setWindowFlag(Qt::FramelessWindowHint, true);
    if (window->layout()) {
        window->setContentsMargins(window->contentsMargins() + frame);
    } else {
        const QPoint offset(frame.left(), frame.top());
        for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            child->move(child->pos() + offset);
        const QSize grown = window->size().grownBy(frame);
        if (window->minimumSize() == window->maximumSize())
            window->setFixedSize(grown);
        else
            window->resize(grown);
    }
    // The border: a raised panel over the whole window, below its controls, blind to the mouse.
    auto* border = new QFrame(window);
    border->setFrameStyle(QFrame::WinPanel | QFrame::Raised);
    border->setAttribute(Qt::WA_TransparentForMouseEvents);
    border->lower();
    new CaptionBar(window, border);
}

// A modal dialog kept open and in sight: the window system's close, minimise and roll-up turned
// back.
#include "desktop/modalstate.h"

#include "desktop/desktop.h"
#include "desktop/guard.h"
#include "desktop/x11.h"

#include <QCloseEvent>
#include <QEvent>
#include <QPointer>
#include <QShowEvent>
#include <QWidget>

namespace desktop {
namespace {

class ModalStateKeeper : public QObject {
public:
    explicit ModalStateKeeper(QWidget* window) : QObject(window), m_window(window) {
        window->installEventFilter(this);
        if (x11::Notifier* notifier = x11::notifier()) {
            connect(notifier, &x11::Notifier::netWmStateChanged, this, [this](quintptr id) {
                runGuarded([this, id] {
                    if (m_window && m_window->isVisible() && id == m_window->internalWinId() &&
                        x11::shaded(m_window))
                        x11::unshade(m_window);
                });
            });
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != m_window)
            return false;
        switch (event->type()) {
        case QEvent::Show:
            if (!static_cast<QShowEvent*>(event)->spontaneous())
                x11::askTitleWithoutButtons(m_window);
            break;
        case QEvent::Close:
            // The window system's close (the dialog's own ends it with accept or reject, which
            // send no close event).
            if (event->spontaneous()) {
                event->ignore();
                return true;
            }
            break;
        case QEvent::WindowStateChange:
            if (m_window->isMinimized() && m_window->isVisible() && !m_queued) {
                // Queued: the window system's change is complete once the current event is
                // handled (the main window's state may come in the same batch).
                m_queued = true;
                QMetaObject::invokeMethod(
                    this, [this] { runGuarded([this] { restore(); }); }, Qt::QueuedConnection);
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    void restore() {
        m_queued = false;
        if (!m_window || !m_window->isVisible() || !m_window->isMinimized())
            return;
        QWidget* main = mainWindow();
        if (main && main != m_window && main->isMinimized())
            main->setWindowState(main->windowState() & ~Qt::WindowMinimized);
        m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
        m_window->raise();
        m_window->activateWindow();
    }

    QPointer<QWidget> m_window;
    bool m_queued = false; // a restore is on its way
};

} // namespace

void keepModalDialogState(QWidget* window) {
    new ModalStateKeeper(window);
}

} // namespace desktop

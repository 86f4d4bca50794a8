// Window frames centred on a monitor or on the main window when they open.
#include "desktop/placement.h"

#include "desktop/caption.h"
#include "desktop/desktop.h"
#include "desktop/x11.h"

#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace desktop {
namespace {

// The frame of the last window seen framed in this run (none before the first).
QMargins lastframe;

// The frame around a window as the window system reports it now; empty while unframed.
QMargins frameof(const QWidget* window) {
    const QWindow* handle = window->windowHandle();
    return handle ? handle->frameMargins() : QMargins();
}

bool plausible(const QMargins& frame) {
    return !frame.isNull() && frame.left() >= 0 && frame.top() >= 0 && frame.right() >= 0 &&
           frame.bottom() >= 0;
}

// The main window when it is shown and is not the window placed.
const QWidget* shownmain(const QWidget* window) {
    const QWidget* main = mainWindow();
    return main && main != window && main->isVisible() ? main : nullptr;
}

// The area a window's frame is centred on.
QRect centrearea(const QWidget* window, Centre centre) {
    const QWidget* main = centre == Centre::PrimaryMonitor ? nullptr : shownmain(window);
    if (main && centre == Centre::MainWindow)
        return main->frameGeometry();
    QScreen* screen = nullptr;
    if (main) {
        // The monitor that holds the centre of the main window's frame (Qt keeps screen() on
        // the one the window was on until its centre leaves it).
        screen = QGuiApplication::screenAt(main->frameGeometry().center());
        if (!screen)
            screen = main->screen();
    }
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// Moves the window so that a frame of the given margins around it is centred on its area.
void placeframe(QWidget* window, const QMargins& frame, Centre centre) {
    const QRect area = centrearea(window, centre);
    if (area.isEmpty())
        return;
    // The window is put on the monitor it is centred on first. Qt 6.8 gives a new window the
    // monitor under the pointer when it is first shown, before its show handler; moved from
    // there onto another monitor at that point, it kept its old position (Qt's show set the
    // window back to it) and opened on the monitor under the pointer. A move within its own
    // monitor takes effect.
    QScreen* target = QGuiApplication::screenAt(area.center());
    if (target && target != window->screen())
        window->setScreen(target);
    QRect outer(QPoint(0, 0), window->size().grownBy(frame));
    outer.moveCenter(area.center());
    const QPoint client = outer.topLeft() + QPoint(frame.left(), frame.top());
    // move() takes the corner of the frame as far as Qt knows the frame already.
    window->move(client - (window->geometry().topLeft() - window->pos()));
}

class Placer : public QObject {
public:
    Placer(QWidget* window, Centre centre) : QObject(window), m_window(window), m_centre(centre) {
        window->installEventFilter(this);
        if (x11::Notifier* notifier = x11::notifier())
            connect(notifier, &x11::Notifier::frameExtentsChanged, this, &Placer::framed);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != m_window || event->type() != QEvent::Show ||
            static_cast<QShowEvent*>(event)->spontaneous() || onWayland())
            return false;
        // The window's own show handler comes first, since it may still size the window (a
        // message box does); the window is placed after it, before the window system maps it.
        // This filter is the window's first, so the last to be asked: nothing after it misses
        // the event.
        const bool manager = managerplaces();
        // A dialog's own show handler centres it on its parent or screen, by its client area,
        // unless it was moved: it is marked as moved for that handler only, as the dialog
        // itself unmarks its own centring (it is no position the program asks for).
        const bool moved = m_window->testAttribute(Qt::WA_Moved);
        if (manager)
            m_window->setAttribute(Qt::WA_Moved, true);
        static_cast<QObject*>(m_window)->event(event);
        if (manager && !moved)
            m_window->setAttribute(Qt::WA_Moved, false);
        if (manager) {
            m_awaiting = false;
            m_managerplaced = true;
        } else {
            place();
        }
        return true;
    }

private:
    // A window manager that cannot tell the frame before the window is mapped (KWin offers no
    // _NET_REQUEST_FRAME_EXTENTS) places the first window of a run itself, with no frame seen
    // before it to go by: asked for no position, KWin centres the frame on the work area of its
    // active monitor (its default placement, Centered). Placed by its client area instead, the
    // window would be moved by half its title bar once the frame came. Under another placement
    // policy (Smart puts it in the top left corner) the window is moved once its frame comes,
    // to where it is centred; under Centered that is where it is already. Only on a single monitor,
    // and for a window centred on it: KWin centres on a monitor of its own choosing, not
    // always the primary one (on a split Xvfb screen, on the whole screen).
    bool managerplaces() {
        if (!lastframe.isNull() || plausible(frameof(m_window)) ||
            QGuiApplication::screens().size() != 1 ||
            (m_centre == Centre::MainWindow && shownmain(m_window)))
            return false;
        return x11::managerRuns() && !x11::offersFrameRequest() && !x11::frameExtents(m_window);
    }

    // Called from the window's show event, once its size is final and before the window
    // system shows it: the window opens where it stays.
    void place() {
        QMargins frame = frameof(m_window);
        m_awaiting = false;
        if (!plausible(frame) && x11::managerRuns()) {
            std::optional<QMargins> told = x11::frameExtents(m_window);
            if (!told && lastframe.isNull())
                told = firstanswer();
            // An empty answer tells nothing: mutter 44 and later give it to every request (a
            // client of mutter's own draws the frames, once the window is mapped), and the last
            // frame seen is the better guess, as it is for the frame room is made for.
            frame = told && plausible(*told) ? *told : lastframe;
            m_assumed = frame;
            m_awaiting = true;
        }
        placeframe(m_window, frame, m_centre);
    }

    // The first window of a run has no frame seen before it to go by: when the manager has not
    // answered yet the request made when the window was handed over, the window waits for the
    // answer, as long as kFirstAnswer at the most, with the event loop running (but for the
    // player's input), so that it opens where it stays. A manager that does not offer the
    // request is not waited for.
    std::optional<QMargins> firstanswer() {
        x11::Notifier* notifier = x11::notifier();
        if (!notifier || !x11::offersFrameRequest())
            return std::nullopt;
        QEventLoop loop;
        QTimer::singleShot(kFirstAnswer, &loop, &QEventLoop::quit);
        QObject::connect(notifier, &x11::Notifier::frameExtentsChanged, &loop, [this, &loop] {
            if (x11::frameExtents(m_window))
                loop.quit();
        });
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        return x11::frameExtents(m_window);
    }
    static constexpr int kFirstAnswer = 250; // ms

    // The manager has set the window's frame: the window is moved when it was placed by
    // another.
    void framed(quintptr id) {
        if (!m_window || m_window->internalWinId() != id)
            return;
        const std::optional<QMargins> frame = x11::frameExtents(m_window);
        if (!frame || !plausible(*frame))
            return;
        lastframe = *frame;
        if (m_managerplaced && m_window->isVisible()) {
            m_managerplaced = false;
            placeframe(m_window, *frame, m_centre);
            return;
        }
        // An answer that comes before the window is shown is read at its opening.
        if (!m_awaiting || !m_window->isVisible())
            return;
        m_awaiting = false;
        if (*frame != m_assumed)
            placeframe(m_window, *frame, m_centre);
    }

    QPointer<QWidget> m_window;
    Centre m_centre;
    QMargins m_assumed;           // the frame the window was placed by
    bool m_awaiting = false;      // placed by a frame the manager has not confirmed
    bool m_managerplaced = false; // placed by the manager, by a policy of its own
};

} // namespace

void placeAtOpenings(QWidget* window, Centre centre) {
    new Placer(window, centre);
}

Room roomAtOpening(QWidget* window, WindowKind kind) {
    Room room;
    room.area =
        centrearea(window, kind == WindowKind::Main ? Centre::PrimaryMonitor : Centre::MainMonitor);
    if (onWayland()) {
        constexpr int kPanelRoom = 32;
        room.area.setTop(room.area.top() + kPanelRoom);
        room.frame = kCaptionFrame;
    } else if (x11::managerRuns()) {
        x11::requestFrameExtents(window);
        const std::optional<QMargins> told = x11::frameExtents(window);
        room.frame = told && plausible(*told) ? *told : lastframe;
    }
    return room;
}

} // namespace desktop

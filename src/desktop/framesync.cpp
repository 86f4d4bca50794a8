// On Wayland, each window is hidden only once Qt's Wayland client has handled the compositor's
// answer to its last frame (see framesync.h).
#include "desktop/framesync.h"

#include "desktop/desktop.h"
#include "desktop/guard.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QThread>
#include <QWindow>

#ifdef VELMORA_HAVE_WAYLAND
#include <qpa/qplatformwindow.h>
#endif

namespace desktop {

#ifdef VELMORA_HAVE_WAYLAND
namespace {

// The longest a hide waits for the compositor's answer to the window's last frame: it comes at
// the compositor's next repaint (a frame, or a few on a loaded machine). A window the compositor
// does not repaint (none of the game's while it is shown) would get no answer.
constexpr int answerwaitms = 1000;
// Between two looks at Qt's state while the answer is awaited.
constexpr unsigned long lookintervalus = 500;

// Takes the update requests the wait asks for: the window draws nothing more (a new frame would
// ask the compositor for a new answer).
class UpdateTaker : public QObject {
public:
    bool taken = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::UpdateRequest)
            return false;
        taken = true;
        return true;
    }
};

// How Qt 6.4 to 6.8's Wayland client works (qwaylandwindow.cpp): each frame the window commits
// asks the compositor for a frame callback, whose answer Qt's frame thread handles with the
// window (QWaylandWindow::handleFrameCallback, which clears mWaitingForFrameCallback under
// mFrameSyncMutex). An update request asked for while Qt waits for that answer is delivered only
// after it; one asked for while Qt waits for none is posted to the platform window and delivered
// at once, after a look at mWaitingForFrameCallback under the same mutex. So an update request
// delivered here, by a post made after the last frame, means that the frame thread has handled
// the last answer and let go of the window; the window is then taken down with no answer
// outstanding, which the compositor can no longer send. Each look asks anew (Qt delivers none
// when the answer comes while the window is already marked hidden) and delivers only what was
// posted to the platform window, in this thread.
void awaitlastframe(QWindow* window) {
    QPlatformWindow* platform = window->handle();
    // Qt's Wayland window is a QObject (its posted calls are delivered to it).
    auto* posted = dynamic_cast<QObject*>(platform);
    if (!posted)
        return;
    UpdateTaker taker;
    window->installEventFilter(&taker);
    const QDeadlineTimer deadline(answerwaitms);
    for (;;) {
        if (platform->hasPendingUpdateRequest())
            platform->requestUpdate();
        else
            window->requestUpdate();
        QCoreApplication::sendPostedEvents(posted, QEvent::MetaCall);
        if (taker.taken || deadline.hasExpired())
            break;
        QThread::usleep(lookintervalus);
    }
    window->removeEventFilter(&taker);
}

// Follows the program's windows: at each show of a top-level window not yet followed, its
// hides are connected to the wait (directly: QWindow::visibleChanged is emitted before the
// platform window is hidden).
class HideFollower : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show || !watched->isWindowType())
            return false;
        auto* window = static_cast<QWindow*>(watched);
        if (window->parent() || window->property(followedproperty).toBool())
            return false;
        window->setProperty(followedproperty, true);
        connect(window, &QWindow::visibleChanged, window, [window](bool visible) {
            if (!visible && window->handle())
                runGuarded([window] { awaitlastframe(window); });
        });
        return false;
    }

private:
    static constexpr const char* followedproperty = "_velmora_frames_settled";
};

} // namespace

void settleFramesAtHides() {
    static HideFollower* follower = nullptr;
    if (follower || !onWayland())
        return;
    follower = new HideFollower;
    follower->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(follower);
}

#else // without Qt's private QPA headers the layer leaves hides to Qt

void settleFramesAtHides() {}

#endif

} // namespace desktop

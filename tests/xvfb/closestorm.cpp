// The game whose windows open and close in a storm: after the main window is shown it runs
// ROUNDS rounds (the one argument), each through the game's own code: the start-up question
// (players.dat gone, answered Yes, the new file saved at once), a plain box, a lost game's box
// followed by the winner dialog (the record saved as it closes), and the error report. Each
// window is answered with Return when the compositor answers its first frame (on Wayland: a frame
// callback asked for with Qt's own, on Qt's connection; elsewhere at once), the moment a player's
// key would meet Qt's handling of that answer; then the main window closes and the program ends
// with the game's own exit code.
#include "app/startup.h"
#include "app/tform1.h"
#include "records/recordtable.h"
#include "records/tform2.h"
#include "support/errorreport.h"
#include "support/label.h"
#include "support/messagebox.h"
#include "support/ticktimer.h"
#include "support/toolkiterror.h"

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <functional>

#ifdef VELMORA_HAVE_WAYLAND
#include <qpa/qplatformnativeinterface.h>

#include <wayland-client.h>
#endif

namespace {

#ifdef VELMORA_HAVE_WAYLAND
// Asks the compositor, on Qt's connection, for the answer to the frame the window is about to
// commit (called at its paint, before Qt commits the frame); then runs answered, when the
// compositor's answer comes, in the GUI thread (Qt dispatches the default queue there). Qt asks
// for its own answer to the same frame, which the compositor sends along. False off Wayland.
bool onframeanswer(QWidget* window, std::function<void()> answered) {
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    QWindow* handle = window->windowHandle();
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")) || !native ||
        !handle || !handle->handle())
        return false;
    auto* surface = static_cast<wl_surface*>(native->nativeResourceForWindow("surface", handle));
    if (!surface)
        return false;
    static const wl_callback_listener listener = {[](void* data, wl_callback* callback, uint32_t) {
        wl_callback_destroy(callback);
        auto* call = static_cast<std::function<void()>*>(data);
        (*call)();
        delete call;
    }};
    wl_callback_add_listener(wl_surface_frame(surface), &listener,
                             new std::function<void()>(std::move(answered)));
    return true;
}
#else
bool onframeanswer(QWidget*, std::function<void()>) {
    return false;
}
#endif

// Answers each modal window with Return when the compositor has answered its first frame: the
// key goes to the window's focus widget, as the window system's would.
class Answerer : public QObject {
public:
    int answered = 0;

    // The next modal window to paint is a new opening.
    void forget() { m_last = nullptr; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || !watched->isWidgetType())
            return false;
        auto* window = static_cast<QWidget*>(watched);
        if (!window->isWindow() || window != QApplication::activeModalWidget() || window == m_last)
            return false;
        m_last = window;
        QPointer<QWidget> target(window);
        const auto answer = [this, target] {
            QTimer::singleShot(0, this, [this, target] { pressreturn(target); });
        };
        if (!onframeanswer(window, answer))
            answer();
        return false;
    }

private:
    void pressreturn(QWidget* target) {
        if (!target || !target->isVisible())
            return;
        QWidget* focus = target->focusWidget() ? target->focusWidget() : target;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(focus, &press);
        QCoreApplication::sendEvent(focus, &release);
        ++answered;
    }

    // The window last answered: each opening is answered once.
    QPointer<QWidget> m_last;
};

// One round of the storm, each window opened by the game's own code.
void round(Answerer& answerer) {
    // The start-up question: Yes saves the new records file right after the box closes.
    QFile::remove(recordsfilename());
    answerer.forget();
    Form1->checkrecordsfile();
    // A plain box.
    answerer.forget();
    ShowMessage(QStringLiteral("Буря окон"));
    // A lost game: the game-over box, then the winner dialog (the score beats the record), whose
    // OK saves the record.
    Form1->startplay();
    Form1->Timer1->setEnabled(false);
    Form1->headx = 480; // at the right wall, moving right
    Form1->Label2->setText(QStringLiteral("5"));
    Form1->Label10->setText(QStringLiteral("-1"));
    answerer.forget();
    Form1->Timer1Timer();
    // The error report of a failed handler.
    answerer.forget();
    guarded([] { throw ToolkitError(QStringLiteral("Stream write error")); });
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc == 2 ? QByteArray(argv[1]).toInt() : 0;
    if (rounds <= 0) {
        std::fprintf(stderr, "usage: %s ROUNDS\n", argv[0]);
        return 2;
    }
    Answerer answerer;
    int done = 0;
    return runVelmora(argc, argv, [&] {
        qApp->installEventFilter(&answerer);
        QTimer::singleShot(0, Form1, [&] {
            for (; done < rounds; ++done)
                round(answerer);
            std::printf("closestorm: %d rounds, %d windows answered\n", done, answerer.answered);
            std::fflush(stdout);
            Form1->close();
        });
    });
}

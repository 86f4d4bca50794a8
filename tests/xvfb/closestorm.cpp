// The game whose windows open and close in a storm: after the main window is shown it runs
// ROUNDS rounds (the one argument), each through the game's own code: the start-up question
// (players.dat gone, answered Yes, the new file saved at once), a plain box, a lost game's box
// followed by the winner dialog (the record saved as it closes), and the error report. Each
// window is answered with Return as soon as it has drawn its first frame, the soonest a player
// could; then the main window closes and the program ends with the game's own exit code.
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

#include <cstdio>

namespace {

// Answers each modal window with Return right after its first paint (its first frame is then
// being committed): the key goes to the window's focus widget, as the window system's would.
class Answerer : public QObject {
public:
    int answered = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || !watched->isWidgetType())
            return false;
        auto* window = static_cast<QWidget*>(watched);
        if (!window->isWindow() || window != QApplication::activeModalWidget() ||
            window == m_last)
            return false;
        m_last = window;
        QPointer<QWidget> target(window);
        QTimer::singleShot(0, this, [this, target] {
            if (!target || !target->isVisible())
                return;
            QWidget* focus = target->focusWidget() ? target->focusWidget() : target.data();
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
            QCoreApplication::sendEvent(focus, &press);
            QCoreApplication::sendEvent(focus, &release);
            ++answered;
        });
        return false;
    }

private:
    // The window last answered: a box is answered at its first paint only. A window shown anew
    // is another opening once another window came between.
    QPointer<QWidget> m_last;

public:
    void forget() { m_last = nullptr; }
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

// Plain and confirmation message boxes, application-modal, and window frames centred on screen.
#include "support/messagebox.h"

#include "support/fixedwindow.h"
#include "support/mainform.h"
#include "support/x11desktop.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace {

// The frame of the last window seen framed in this run (none before the first).
QMargins lastframe;

// The frame around a window as the window system reports it now; empty while unframed.
QMargins frameof(const QWidget* window) {
    const QWindow* handle = window->windowHandle();
    return handle ? handle->frameMargins() : QMargins();
}

// The monitor a window of the game is centred on: the one the main window is on, or the
// primary one while there is no main window and for the main window itself. A new window
// opens on the monitor under the pointer, which is none of these.
QScreen* screenfor(const QWidget* window) {
    const QWidget* main = mainForm();
    if (main && main != window && main->isVisible()) {
        // The monitor that holds the centre of the main window's frame (Qt keeps screen() on
        // the one the window was on until its centre leaves it).
        if (QScreen* screen = QGuiApplication::screenAt(main->frameGeometry().center()))
            return screen;
        if (main->screen())
            return main->screen();
    }
    return QGuiApplication::primaryScreen();
}

// Moves the window so that a frame of the given margins around it is centred on its monitor.
void placeframe(QWidget* window, const QMargins& frame) {
    QScreen* screen = screenfor(window);
    if (!screen)
        return;
    QRect outer(QPoint(0, 0), window->size().grownBy(frame));
    outer.moveCenter(screen->availableGeometry().center());
    const QPoint client = outer.topLeft() + QPoint(frame.left(), frame.top());
    // move() takes the corner of the frame as far as Qt knows the frame already.
    window->move(client - (window->geometry().topLeft() - window->pos()));
}

// Waits for the window manager to frame a newly shown window, then centres it again when its
// frame is not the one it was placed by. Ends itself when done, when the window is hidden
// or destroyed, and after a second (no window manager: no frame ever comes).
class FrameWatch : public QObject {
public:
    FrameWatch(QWidget* window, const QMargins& assumed)
        : QObject(window), m_window(window), m_assumed(assumed) {
        connect(&m_poll, &QTimer::timeout, this, &FrameWatch::check);
        m_poll.start(10);
        QTimer::singleShot(1000, this, [this] { deleteLater(); });
    }

private:
    void check() {
        if (!m_window || !m_window->isVisible()) {
            finish();
            return;
        }
        // While the window manager is still building the frame, Qt may report margins
        // measured against a frame window that has not got its size yet (some of them
        // negative); a frame counts once it reads the same on two polls in a row.
        const QMargins frame = frameof(m_window);
        const bool plausible = !frame.isNull() && frame.left() >= 0 && frame.top() >= 0 &&
                               frame.right() >= 0 && frame.bottom() >= 0;
        const bool steady = plausible && frame == m_previous;
        m_previous = frame;
        if (!steady)
            return;
        lastframe = frame;
        if (frame != m_assumed)
            placeframe(m_window, frame);
        finish();
    }
    void finish() {
        m_poll.stop();
        deleteLater();
    }

    QPointer<QWidget> m_window;
    QMargins m_assumed;
    QMargins m_previous; // the frame the last poll read
    QTimer m_poll;
};

// A message box that centres itself once it has taken its final size, which QMessageBox
// sets in its own showEvent, just before the window system shows it.
class GameBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);
        centreonscreen(this);
    }
};

// Shows a box application-modal and centred on the screen; returns when it is closed. The box
// stays at its size, and on Wayland has a caption without buttons, as the winner dialog.
void execCentred(GameBox& box) {
    // A box shows its text as it stands: a rejected record line such as "<b>5</b>" is not
    // taken for markup.
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    // After the modality: QMessageBox sets its window flags anew there.
    keepnormalstate(&box);
    drawcaptiononwayland(&box);
    box.exec();
}

} // namespace

void centreonscreen(QWidget* window) {
    QMargins frame = frameof(window);
    if (frame.isNull()) {
        // A window that is created does not take the frame into its position: the client's
        // corner is what is placed, so the frame can be allowed for here. The window manager
        // tells the frame it will draw before the window is mapped, so that the window opens
        // where it stays; one that does not tell is assumed to draw the last frame seen.
        window->winId();
        frame = frameextentsbeforemapping(window).value_or(lastframe);
        new FrameWatch(window, frame);
    }
    placeframe(window, frame);
}

void ShowOkBox(QMessageBox::Icon icon, const QString& text) {
    GameBox box(icon, QApplication::applicationName(), text, QMessageBox::NoButton, mainForm());
    QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    execCentred(box);
}

void ShowMessage(const QString& text) {
    ShowOkBox(QMessageBox::NoIcon, text);
}

bool ConfirmYesNo(const QString& text) {
    GameBox box(QMessageBox::Question, QStringLiteral("Confirm"), text, QMessageBox::NoButton,
                mainForm());
    QPushButton* yes = box.addButton(QStringLiteral("&Yes"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(no);
    execCentred(box);
    return box.clickedButton() == yes;
}

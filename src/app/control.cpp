// Game control and input: starting, ending and pausing a game, keys and clicks.
#include "app/tform1.h"

#include "support/errorreport.h"
#include "support/keycodes.h"
#include "support/label.h"
#include "support/spinedit.h"
#include "support/ticktimer.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QPlainTextEdit>

namespace {
const QString kStart = QStringLiteral("Старт");
const QString kStop = QStringLiteral("Стоп");
const QString kPause = QStringLiteral("Пауза");
} // namespace

void TForm1::startplay() {
    if (Memo2->isVisible())
        return;
    headx = 240;
    heady = 180;
    ListBox1.reset(240, 180);
    setbrush(clLime);
    paintcell(240, 180);
    paintrandomemptycell(clBlue);
    movecount = 0;
    direction = 6;
    Label2->setText(QStringLiteral("0"));
    Label4->setText(QStringLiteral("1"));
    CheckBox1->setEnabled(false);
    SpinEdit1->setEnabled(false);
    focusform();
    Label1->setText(kStop);
    Label11->hide();
    showcurrentrecord();
    Timer1->setInterval(600);
    Timer1->setEnabled(true);
}

void TForm1::endgame() {
    Timer1->setEnabled(false);
    CheckBox1->setEnabled(true);
    SpinEdit1->setEnabled(CheckBox1->isChecked());
    Label1->setText(kStart);
    Label11->setVisible(!norecords);
    newrecordcheck();
}

void TForm1::Label1Click() {
    if (Label1->text() == kStart) {
        beginplay();
        startplay();
    } else if (Label1->text() == kStop) {
        endgame();
    }
}

void TForm1::Label1MouseDown(Qt::MouseButton) {
    Label1->setFontColor(clLime);
}

void TForm1::Label1MouseUp(Qt::MouseButton) {
    Label1->setFontColor(clGreen);
}

void TForm1::CheckBox1Click() {
    SpinEdit1->setEnabled(CheckBox1->isChecked());
}

void TForm1::FormKeyDown(int key) {
    if (key == VK_ESCAPE && Label1->text() == kStop)
        endgame();
    if (key == VK_RETURN && Label1->text() == kStart) {
        beginplay();
        startplay();
    }
    if (key == VK_PAUSE && Label1->text() != kStart) {
        Timer1->setEnabled(!Timer1->enabled());
        Label1->setText(Timer1->enabled() ? kStop : kPause);
    }
    if (key == VK_H && Label11->isVisible())
        showrec();
    if (key == VK_UP)
        direction = 8;
    if (key == VK_DOWN)
        direction = 2;
    if (key == VK_LEFT)
        direction = 4;
    if (key == VK_RIGHT)
        direction = 6;
}

void TForm1::focusform() {
    // Without this, a window whose focused control was disabled or hidden has no focus
    // widget, and Qt gives the focus to the first control of the tab chain on the next
    // activation; a hidden control passes it to the next control at once.
    setFocus(Qt::OtherFocusReason);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (type != QEvent::KeyPress) {
        if (widget && (widget == this || isAncestorOf(widget)))
            previewedkey = nullptr; // the press acted on is over, or a new one begins
        return false;
    }
    // A key press is offered to the focused control first and then to its parents; the
    // preview acts on its first delivery only, which goes to the focused control of this
    // window, or to the window itself when no control has the focus. A handler may move the
    // focus away (a message box takes it), so the press acted on is remembered and its
    // deliveries to the parents of the control that had it are not previewed again.
    if (event == previewedkey && previewedtarget && widget && widget->isAncestorOf(previewedtarget))
        return false;
    QWidget* focus = QApplication::focusWidget();
    QWidget* firstReceiver = (focus && (focus == this || isAncestorOf(focus))) ? focus : this;
    if (watched != firstReceiver)
        return false;
    previewedkey = event;
    previewedtarget = firstReceiver;
    return keypreview(static_cast<QKeyEvent*>(event));
}

bool TForm1::keypreview(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
        return false; // Qt moves the focus; the key is not the game's
    if (QApplication::focusWidget() == CheckBox1 &&
        (key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down)) {
        focusNextPrevChild(key == Qt::Key_Right || key == Qt::Key_Down);
        return true;
    }
    const int code = virtualKeyCode(*event);
    guarded([&] { FormKeyDown(code); });
    return false;
}

// Gives the game's windows the input focus when no window manager does.
#include "support/inputfocus.h"

#include "support/mainform.h"
#include "support/x11desktop.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace {

// Sees every window of the game close, and hands the focus on once Qt has finished closing it.
class FocusKeeper : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Hide && watched->isWidgetType()) {
            const auto* widget = static_cast<QWidget*>(watched);
            const Qt::WindowType type = widget->windowType();
            if (widget->isWindow() && (type == Qt::Dialog || type == Qt::Window))
                QMetaObject::invokeMethod(this, &returninputfocus, Qt::QueuedConnection);
        }
        return false;
    }
};

} // namespace

void returninputfocus() {
    QWidget* target = QApplication::activeModalWidget();
    if (!target)
        target = mainForm();
    if (!target || !target->isVisible() || target->isMinimized() || !barex11display())
        return;
    target->activateWindow();
}

void keepinputfocus(QWidget* mainwindow) {
    static QPointer<FocusKeeper> keeper;
    if (!barex11display())
        return;
    if (!keeper)
        keeper = new FocusKeeper(qApp);
    qApp->installEventFilter(keeper);
    mainwindow->activateWindow();
}

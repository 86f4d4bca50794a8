// The filter that keeps the desktop's Super shortcuts away from the game's windows.
#include "desktop/keys.h"

#include <QApplication>
#include <QKeyEvent>

namespace desktop {
namespace {

class DesktopKeyFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
            return isDesktopKey(*static_cast<QKeyEvent*>(event));
        default:
            return false;
        }
    }
};

} // namespace

bool isDesktopKey(const QKeyEvent& event) {
    switch (event.key()) {
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Meta:
        return true;
    default:
        return event.modifiers().testFlag(Qt::MetaModifier);
    }
}

void filterDesktopKeys() {
    static DesktopKeyFilter* filter = nullptr;
    if (!filter)
        filter = new DesktopKeyFilter(qApp);
    // Installed again at each call, so that it sees a key before the filters installed since
    // (the last installed is asked first): the main window's key preview among them.
    qApp->installEventFilter(filter);
}

} // namespace desktop

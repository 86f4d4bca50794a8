// Keeps track of the program's main window for the boxes shown over it.
#include "desktop/mainwindow.h"

#include "desktop/desktop.h"

#include <QPointer>
#include <QWidget>

namespace desktop {
namespace {
QPointer<QWidget>& registered() {
    static QPointer<QWidget> window;
    return window;
}
} // namespace

void setMainWindow(QWidget* window) {
    registered() = window;
}

QWidget* mainWindow() {
    return registered().data();
}
} // namespace desktop

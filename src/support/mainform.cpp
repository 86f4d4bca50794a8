// Keeps track of the program's main window for the boxes shown over it.
#include "support/mainform.h"

#include <QPointer>
#include <QWidget>

namespace {
QPointer<QWidget>& registered() {
    static QPointer<QWidget> window;
    return window;
}
} // namespace

void setMainForm(QWidget* window) {
    registered() = window;
}

QWidget* mainForm() {
    return registered().data();
}

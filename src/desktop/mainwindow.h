// The program's main window, the one its boxes and dialogs belong to (desktop::mainWindow).
#pragma once

class QWidget;

namespace desktop {
// The main window registers itself when it is first shown; a window that is destroyed
// unregisters itself.
void setMainWindow(QWidget* window);
} // namespace desktop

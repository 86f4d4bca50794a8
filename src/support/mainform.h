// The program's main window, the one its boxes and dialogs belong to.
#pragma once

class QWidget;

// The main window registers itself when it is first shown; until then (the start-up question
// comes before it) mainForm() is nullptr, and a box belongs to no window and opens on the
// primary screen. A window that is destroyed unregisters itself.
void setMainForm(QWidget* window);
QWidget* mainForm();

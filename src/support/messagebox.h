// The game's two kinds of message box, and the placement of a window's frame on the screen.
#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

// Plain box: no icon, the application title ("Velmora") as caption, one "OK" button, centred
// on the screen, application-modal (no other window takes input while it is open). A box shown
// while the main window exists belongs to it (its transient parent, on X11 and Wayland).
// Returns when the box is closed, however it is closed.
void ShowMessage(const QString& text);

// Confirmation box: caption "Confirm", a question-mark icon, "&Yes" (the default) and "&No";
// Esc and closing the box answer No. Same placement and modality as the plain box.
// Returns true only for Yes.
bool ConfirmYesNo(const QString& text);

// A box with the application title as caption, the given icon and text, and one "OK" button
// (default and escape), shown as all the game's boxes are. Returns when it is closed.
void ShowOkBox(QMessageBox::Icon icon, const QString& text);

// Centres a top-level window by its frame (title bar and borders as the window manager draws
// them), not by its client area, on the available area of the monitor the main window is on;
// the main window itself, and any window shown while there is no main window, on the primary
// monitor. Without a window manager the frame is the client area. Call it from the window's
// showEvent, once its size is final and before the window system shows it: the window opens
// where it stays. The frame is asked of the window manager before the window is mapped; a
// manager that does not tell is taken to draw the last frame seen in this run, and if the
// real one differs, the window is moved once, as soon as it is framed (within a second).
void centreonscreen(QWidget* window);

// The game's two kinds of message box.
#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

// Plain box: no icon, the application title ("Velmora") as caption, one "OK" button, centred
// on the screen (the main window's monitor), application-modal (no other window takes input
// while it is open). A box shown while the main window exists belongs to it (its transient
// parent, on X11 and Wayland). The desktop layer places it and keeps it (desktop/desktop.h).
// Returns when the box is closed, however it is closed.
void ShowMessage(const QString& text);

// Confirmation box: caption "Confirm", a question-mark icon, "&Yes" (the default) and "&No";
// Esc and closing the box answer No. Same placement and modality as the plain box.
// Returns true only for Yes.
bool ConfirmYesNo(const QString& text);

// A box with the application title as caption, the given icon and text, and one "OK" button
// (default and escape), shown as all the game's boxes are. Returns when it is closed.
void ShowOkBox(QMessageBox::Icon icon, const QString& text);

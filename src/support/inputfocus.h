// The input focus on an X11 display without a window manager: the game's windows take it as
// a manager would give it.
#pragma once

class QWidget;

// Call when the main window is first shown. On a bare X11 display the main window takes the
// input focus now, and from then on, whenever one of the game's windows closes (a message box,
// the winner dialog), the focus goes to the window left to work in: the modal window still
// open, or else the main window. Under a window manager and on other platforms nothing is
// done: the manager (or compositor) gives the focus.
void keepinputfocus(QWidget* mainwindow);

// On a bare X11 display, gives the input focus to the open modal window, or else to the main
// window (see keepinputfocus), as a window manager does when a window closes. Nothing
// elsewhere. keepinputfocus calls it by itself; code that closes a window some other way may too.
void returninputfocus();

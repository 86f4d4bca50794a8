// The input focus on an X11 display without a window manager: the game's windows take it as a
// manager would give it, and the game follows managers that come and go.
#pragma once

class QWidget;

namespace desktop {

// Called by the layer for each window it manages. While no window manager runs on the X11
// display (at the start or since a manager exited), a window takes the input focus at each
// opening, and whenever one of the windows closes, the focus goes to the window left to work
// in: the modal window still open, or else the main window; a manager that exits hands the
// focus the same way at once. Under a window manager and on other platforms nothing is done:
// the manager (or compositor) gives the focus, except that where a manager takes the display
// over while the game holds the focus and its first choice moves the focus elsewhere (another
// program's window, or a window of its own), the window left to work in asks for the
// activation back, once.
void followInputFocus(QWidget* window);

} // namespace desktop

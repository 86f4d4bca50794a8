// Keys that belong to the desktop, not to the game.
#pragma once

class QKeyEvent;

namespace desktop {

// True for a key pressed or released with Super (Qt's Meta) held, and for the Super keys
// themselves: the desktop's shortcuts (KWin's Super+H, Super+Up...), which the game's windows
// never take, whatever the window manager or compositor passes on.
bool isDesktopKey(const QKeyEvent& event);

// From the first call on, key events that isDesktopKey() names reach no widget of the program.
void filterDesktopKeys();

} // namespace desktop

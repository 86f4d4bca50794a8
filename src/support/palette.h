// The look of a default desktop, which the game's windows keep on every desktop theme.
#pragma once

#include <QPalette>

// The palette Qt gives on a desktop that sets no style or theme of its own: button face and
// window (239, 239, 239), black window and button text, the edits' white with black text,
// the selection (and the accent, where Qt has that role) in (48, 140, 198), greyed text
// (190, 190, 190) on disabled controls.
QPalette defaultLightPalette();

// Gives every window of the game (the main window, the winner dialog, the message boxes and
// error reports, the menus and tooltips of their controls) Qt's own Fusion style, with the buttons
// of a box in a default desktop's order (Yes before No), and that palette, whatever style or
// platform theme the desktop has set, a dark one included. The game draws fixed colours of its own
// (the labels' green, maroon, blue and navy, the records panel's silver) on these, which a dark
// palette would make unreadable. The desktop's settings are left as they are. Call it once the
// application object exists, before any window.
void useDefaultLook();

// What the X11 desktop around the game's windows says: whether a window manager runs, and the
// frame it will draw around a window before the window is shown.
#pragma once

#include <QMargins>

#include <optional>

class QWidget;

// True when the game runs on an X11 display that no window manager manages (the root window
// names no live _NET_SUPPORTING_WM_CHECK window): nobody frames the windows or gives them the
// input focus. False under a window manager, and on Wayland, offscreen and any other platform.
bool barex11display();

// The frame (in the window's own pixels) that the window manager will draw around a top-level
// window that has not been shown yet, as the manager answers _NET_REQUEST_FRAME_EXTENTS; no
// margins on a bare X11 display. Creates the native window; call it once the window's flags
// are final, just before it is shown. Waits for the manager's answer up to half a second.
// std::nullopt when the frame cannot be known beforehand: not X11, a manager that does not
// offer the request, or no answer in time.
std::optional<QMargins> frameextentsbeforemapping(QWidget* window);

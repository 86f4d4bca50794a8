// On Wayland, a window activated for the player's last button press, asked for with that press's
// serial (xdg_activation_v1 on Qt's own connection).
#pragma once

#include <functional>

class QWidget;

namespace desktop::wayland {

// Called by the layer for each window it manages. On Wayland, starts following the pointer's
// button presses on the game's windows (once for the run; the first call's pressed is kept):
// at each press on a shown top-level window, pressed is called with it at once, while Qt
// dispatches the compositor's events (in the GUI thread, inside the layer's guard), before Qt
// has handled the press or the keyboard's move to that window. Nothing on other platforms.
void followPresses(const std::function<void(QWidget*)>& pressed);

// Asks the compositor to activate window (shown), with a token asked for with the serial of the
// player's last button press, which must have been on pressed (the window the player clicked,
// under the modal window); waits for the token, one round trip to the compositor. GNOME's
// compositor (mutter 43) honours no other serial; Qt's own activation asks with the seat's last
// serial, which after a click is the button release's. False, and no activation asked for, when
// it cannot be done so: not on Wayland, no press seen, the last press on another surface, a
// compositor without xdg_activation_v1, no token; then Qt's activation is the way.
bool activateForPress(QWidget* window, QWidget* pressed);

// Takes the window's surface down (its toplevel destroyed) or shows it anew, on Qt's platform
// window, below Qt's own visibility: the widget stays shown throughout, and a dialog's modal loop
// goes on (on Qt 6.8 a dialog's own hiding runs in QWidget::setVisible too, and ends its modal
// loop; on Qt 6.4 it did not). False, and nothing done, when the window has no platform window, off
// Wayland and without the Wayland part.
bool setSurfaceShown(QWidget* window, bool shown);

} // namespace desktop::wayland

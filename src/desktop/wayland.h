// On Wayland, a window activated for the player's last button press, asked for with that press's
// serial (xdg_activation_v1 on Qt's own connection).
#pragma once

class QWidget;

namespace desktop::wayland {

// Called by the layer for each window it manages. On Wayland, starts following the pointer's
// button presses on the game's windows (once for the run); nothing on other platforms.
void followPresses();

// Asks the compositor to activate window, given the activation with the serial of the player's
// last button press, which must have been on pressed (the window the player clicked, under the
// modal window): the compositor's answer comes later, and the window is activated only if it is
// still shown then. GNOME's compositor (mutter 43) honours no other serial; Qt's own activation
// asks with the seat's last serial, which after a click is the button release's. False, and
// nothing asked, when it cannot be done so: not on Wayland, no press seen, the last press on
// another surface, or a compositor without xdg_activation_v1; then Qt's activation is the way.
bool activateForPress(QWidget* window, QWidget* pressed);

} // namespace desktop::wayland

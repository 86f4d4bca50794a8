// Keeps a fixed-size top-level window in the normal state, at its size, on every window system.
#pragma once

class QWidget;

namespace desktop {

// When the window manager or the compositor maximises the window or makes it full screen (a
// title-bar button, a double click on the title, a key binding, a pager), the window asks,
// once, for the normal state back as soon as the window system has carried the change out, and
// comes back at its own size (on X11 where the window manager kept its place). A window system
// that refuses is not asked again until it reports a new change, so the window never fights
// it. Minimising is left alone. On Wayland, where the game draws every window's caption itself
// (no Qt title bar, so the window never asks for a maximise of its own):
// - a maximise the compositor makes by itself (weston's Super+Shift+M) has been acknowledged
//   at the fixed size before the game hears of it; the window takes its surface down before
//   its next frame and shows it anew in the normal state (the compositor places it again; a
//   modal dialog stays open and modal), with its size limits sent again to the new surface;
// - after full screen the normal state is asked for once the window has sent a frame, and a
//   frame follows the compositor's answer, which takes effect only with one.
// The guard lives as long as the window.
void keepNormalState(QWidget* window);

} // namespace desktop

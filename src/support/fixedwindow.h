// The game's fixed-size windows on every desktop: they stay in the normal state, and on Wayland
// the modal ones carry a caption bar of their own, without buttons.
#pragma once

class QWidget;

// Keeps a fixed-size top-level window in the normal state. When the window manager or the
// compositor maximises the window or makes it full screen (a title-bar button, a double click
// on the title, a key binding, a pager), the window asks, once, for the normal state back as
// soon as the window system has carried the change out, and comes back at its own size (on X11
// where the window manager kept its place). A window system that refuses is not asked again
// until it reports a new change, so the window never fights it. Minimising is left alone.
// On Wayland the protocol binds the window to the compositor's maximised configure:
// - a maximise the window asks for itself (Qt's title bar) is answered with one frame of the
//   maximised size, then the normal state is asked for and the window takes its size again;
// - a maximise the compositor makes by itself (weston's Super+Shift+M) has been acknowledged
//   at the fixed size before the game hears of it; the window takes its surface down before
//   its next frame and shows it anew in the normal state (the compositor places it again; a
//   modal dialog stays open and modal);
// - after full screen the normal state is asked for once the window has sent a frame, and a
//   frame follows the compositor's answer, which takes effect only with one.
// Call once per window, before it is first shown; the guard lives as long as the window.
void keepnormalstate(QWidget* window);

// On Wayland Qt draws every window's title bar itself, and always with minimise and maximise;
// the compositor (weston) offers no way back from a minimised window, so a modal window
// minimised there could never be answered. This turns that title bar off for the window and
// draws a caption of its own instead: a bar with the window's title and no buttons across the
// top, which drags the window (the compositor moves it), inside a 2-pixel raised border. The
// window's client area keeps its size and its controls their places within it: the window
// grows by the caption and the border, and its contents move by them (a window with a layout
// gets them as contents margins). Elsewhere (X11) the window manager's title bar stays and
// nothing changes. Call once, after the window's controls exist and before it is first shown.
void drawcaptiononwayland(QWidget* window);

// True when the program runs on a Wayland compositor.
bool onwayland();

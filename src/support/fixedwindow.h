// The game's fixed-size windows on every desktop: they stay in the normal state, and on Wayland
// the modal ones carry a caption bar of their own, without buttons.
#pragma once

class QWidget;

// Keeps a fixed-size top-level window in the normal state. When the window manager or the
// compositor maximises the window or makes it full screen (a title-bar button, a double click
// on the title, a key binding, a pager), the window asks, once, for the normal state back as
// soon as the window system has carried the change out (on Wayland, once the compositor's
// configure has been acknowledged, so both ends agree). It comes back at its own size, and on
// X11 where the window manager kept its place. A window system that refuses is not asked again
// until it reports a new change, so the window never fights it. Minimising is left alone.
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

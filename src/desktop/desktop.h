// How the game's fixed-size top-level windows behave on each desktop: the one call that hands a
// window to the desktop layer, and what the layer tells its callers.
#pragma once

#include <QMargins>
#include <QRect>

#include <functional>

class QWidget;

namespace desktop {

// What a window is to the desktop.
enum class WindowKind {
    Main,        // the program's main window: the boxes and dialogs belong to it
    ModalDialog, // a modal dialog of the main window, centred on it at each opening
    Box,         // a message box, centred on the main window's monitor; Esc closes it
};

// Hands a top-level window to the desktop layer, once, after its flags, modality and fixed size
// are set and before it is first shown; the layer lives as long as the window and does the
// rest at the window's own events:
// - placement at each opening (a show of a hidden window; a restore after minimising is none):
//   the main window's frame centred on the primary monitor's available area, a modal dialog's
//   frame on the main window's frame, a box's frame on the available area of the monitor that
//   holds the centre of the main window's frame (the primary one while the main window is not
//   shown). On X11 the frame is the window manager's (_NET_FRAME_EXTENTS), asked for before
//   the window is mapped; a window goes by the last frame seen in this run and is moved once
//   if its own differs when it comes. Only the first window of a run, with no frame seen
//   before it, waits for the manager's answer, 250 ms at the most, with the event loop running
//   for everything but the player's input; a manager that cannot answer before the window is
//   mapped (KWin) places the first window on a single monitor itself, its frame centred (under
//   another placement policy of KWin's, the window is moved once to be centred when its frame
//   comes). On Wayland the compositor places the window.
// - the normal state and the size limits, kept against maximise and full screen
//   (desktop/normalstate.h);
// - on Wayland a caption bar of the game's own instead of Qt's (desktop/caption.h): the main
//   window's with minimise and close, a box's with close (Esc's answer), a dialog's bare;
// - a modal dialog: a title bar without buttons asked for, and the dialog kept open and in
//   sight until its own answer: the window system's close ignored, a minimise or a roll-up
//   turned back (desktop/modalstate.h);
// - modality as X11 has it, on every window system: while a modal window is open, a close of
//   a window under it is ignored, and a window under it that is activated hands the
//   activation on to the modal window, which is raised (on Wayland asked for with the serial
//   of the player's press on the window under it where it can be: desktop/wayland.h);
// - a key pressed with Super (Meta) held is the desktop's and reaches no window of the game;
// - on X11 without a window manager, the input focus as a manager would give it; managers
//   that exit, start or are replaced while the game runs are followed, and a manager that takes
//   the display over from the game's focus and moves it elsewhere is asked for it back
//   (desktop/inputfocus.h).
void manage(QWidget* window, WindowKind kind);

// Where a window of this kind will open and the frame the desktop will draw round it there,
// known before it is shown, for a window that must fit on the screen (a long error report):
// - area: the available area of the monitor it opens on (the primary one for the main window
//   and while the main window is not shown; else the one that holds the centre of the main
//   window's frame). On Wayland, where the compositor does not tell its clients the room its
//   panels take, the area leaves 32 pixels free across the top (weston's panel, under which
//   weston puts a window too tall for the rest);
// - frame: on X11 the window manager's, as far as the manager has told of it for this window
//   (asked for here, never waited for), else the last frame seen in this run; none without a
//   manager. On Wayland the game's caption and border.
struct Room {
    QRect area;
    QMargins frame;
};
Room roomAtOpening(QWidget* window, WindowKind kind);

// The main window once it has been shown; nullptr before (the start-up question comes first)
// and after it is destroyed. Boxes are created as its children.
QWidget* mainWindow();

// True when the program runs on a Wayland compositor.
bool onWayland();

// The layer's own event handlers run inside this guard, so that no exception leaves them; the
// toolkit's error report installs its own. The default one catches and logs.
void setHandlerGuard(std::function<void(const std::function<void()>&)> guard);

} // namespace desktop

// What the X11 desktop around the game's windows says, read on Qt's own connection and from its
// events: whether a window manager runs, and the frame it draws around a window.
#pragma once

#include <QMargins>
#include <QObject>

#include <optional>

class QWidget;

namespace desktop::x11 {

// True when the program runs on X11 (Qt's xcb platform, built with libxcb).
bool available();

// True when a window manager manages the display: the root window's _NET_SUPPORTING_WM_CHECK
// names a live window that names itself. Followed from the X server's events once asked: a
// manager that exits, starts or is replaced is seen as soon as Qt reads the event (the root's
// property change, the check window's destruction). False on every other platform.
bool managerRuns();

// True when the window manager offers to tell the frame of a window before it is mapped
// (_NET_REQUEST_FRAME_EXTENTS in the root's _NET_SUPPORTED). False without a manager and off X11.
bool offersFrameRequest();

// Asks the window manager for the frame it will draw around the window
// (_NET_REQUEST_FRAME_EXTENTS), when it offers the request: about the window's native window
// once it exists, before that about a stand-in of the same flags and size limits that is never
// shown. Does not wait: the answer is read with frameExtents(), and its arrival announced by
// Notifier::frameExtentsChanged. Call once the window's flags and size limits are final.
void requestFrameExtents(QWidget* window);

// The window's _NET_FRAME_EXTENTS as the X server holds it now (one round trip to the server,
// none to the manager), or else its stand-in's, in the window's own pixels; std::nullopt while
// neither is set, and off X11.
std::optional<QMargins> frameExtents(QWidget* window);

// Gives the window the X input focus, now (one request and its answer): for a display that no
// window manager manages, where Qt's own activation may still address a manager that has
// exited. False when the window is not viewable (not mapped, or not yet again), and off X11.
bool giveInputFocus(QWidget* window);

// Maps the window's native window again when the X server holds it unmapped although the game
// shows it and it is a child of the root again: a window manager that exited may leave its
// windows so (mutter 48 does, its frames gone with it), and on a bare display nobody else maps
// them. True when it asked for the map.
// For a window the game shows, not minimised, on a display no manager manages; false off X11.
bool mapAgain(QWidget* window);

// Asks the window manager for a title bar without buttons and without a window menu on the
// window, and for moving as its only function (_MOTIF_WM_HINTS, decorations as well as
// functions). Call when its native window exists and before it is mapped (at each opening).
void askTitleWithoutButtons(QWidget* window);

// True when the window manager has rolled the window up into its title bar
// (_NET_WM_STATE_SHADED); false off X11.
bool shaded(QWidget* window);

// Asks the window manager to unroll the window (_NET_WM_STATE remove SHADED), when one runs.
void unshade(QWidget* window);

// Announces what the X server's events say about the desktop, after Qt has handled them.
class Notifier : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

Q_SIGNALS:
    // A window manager started, exited or was replaced; runs says whether one runs now.
    void managerChanged(bool runs);
    // Without a window manager, the input focus has left one of the game's windows for
    // PointerRoot or None, or was set to either (a manager that exited leaves it so).
    void focusLeftToNowhere();
    // The window manager set a window's _NET_FRAME_EXTENTS (the native window id).
    void frameExtentsChanged(quintptr window);
    // The window manager changed a window's _NET_WM_STATE (the native window id).
    void netWmStateChanged(quintptr window);
    // A window manager took the display over while one of the game's windows held the input
    // focus, and its first choice was another window: it named another program's window
    // active (_NET_ACTIVE_WINDOW; xfwm4 with the main window kept above), or it moved the
    // focus out of the game naming none (openbox and mutter, onto a window of their own).
    void focusTakenByNewManager();
};
// The one notifier; nullptr off X11.
Notifier* notifier();

} // namespace desktop::x11

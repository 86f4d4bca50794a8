// Where the game's windows open: frames centred on a monitor or on the main window.
#pragma once

class QWidget;

namespace desktop {

enum class Centre {
    PrimaryMonitor, // the primary monitor's available area
    MainMonitor,    // the available area of the monitor that holds the centre of the main
                    // window's frame; the primary one while the main window is not shown
    MainWindow,     // the main window's frame; as MainMonitor while it is not shown
};

// Places the window at each opening (a non-spontaneous show; a restore is none), by its frame
// (title bar and borders as the window manager draws them), not by its client area. The frame
// is the one the window system reports; before the window is first framed, the one the window
// manager has answered to desktop::x11::requestFrameExtents, or else the last frame seen in
// this run; if the real one differs, the window is moved once when the manager sets it. A
// manager that cannot tell a frame before the window is mapped (KWin) places the first window
// of a run on a single monitor itself (KWin centres its frame). Without a window manager the frame
// is the client area. On Wayland the compositor places windows.
void placeAtOpenings(QWidget* window, Centre centre);

} // namespace desktop

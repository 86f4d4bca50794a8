// On Wayland, a window of the program is hidden only once Qt has handled the compositor's answer
// to the last frame the window drew.
#pragma once

namespace desktop {

// Called by the layer for each window it manages. On Wayland, from the first call on (once for
// the run), each top-level window of the program that is hidden (closed, or destroyed while
// shown) first waits, at its hide and before Qt takes its surface down, until Qt's Wayland client
// has handled the compositor's answer (wl_callback.done) to the window's last frame, 1 s at the
// most. Qt 6.4 (and still 6.8) handles that answer on a thread of its own, with the window it was
// asked for: an answer handled while the window is taken down, or after it is destroyed, used a
// window that was gone (a box closed and destroyed at once, the game's thread then saving the
// records: SIGSEGV in QWaylandWindow::handleFrameCallback).
// The wait delivers only Qt's own calls for that window (no other event of the program, no
// player's input) and draws nothing. Nothing on other platforms.
void settleFramesAtHides();

} // namespace desktop

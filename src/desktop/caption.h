// The caption bar the game draws on its own windows where Qt's title bar will not do (Wayland).
#pragma once

#include <QFlags>
#include <QMargins>

class QWidget;

namespace desktop {

enum class CaptionButton {
    Minimise = 0x1, // minimises the window (xdg_toplevel.set_minimized)
    Close = 0x2,    // closes the window as the window system's close does (QWidget::close)
};
Q_DECLARE_FLAGS(CaptionButtons, CaptionButton)
Q_DECLARE_OPERATORS_FOR_FLAGS(CaptionButtons)

// Qt 6.4 draws every window's title bar on Wayland itself, always with minimise, maximise and
// close, whatever the window flags say. This turns that title bar off for the window and draws
// a caption of the game's own instead: a bar with the window's title in a bold face (the
// window's own, or the system's title face where the window's has no bold) and the given
// buttons at its right end, across the top, inside a 2-pixel raised border. A drag on the bar
// moves the window: once the pointer has gone the drag distance (QApplication::startDragDistance)
// with the left button held, the compositor is asked to move it; a click moves nothing. The
// window's client area keeps its size and its controls their places within it: the window grows
// by the caption and the border, and its contents move by them (a window with a layout gets them as
// contents margins, and one that sizes itself when shown, as a message box does, does so without
// them, then grows). Call once, after the window's controls exist and before it is first shown; it
// works on any platform (the desktop layer calls it on Wayland only).
void drawCaption(QWidget* window, CaptionButtons buttons);

// The caption bar's height and the border's width, in the window's pixels.
constexpr int kCaptionHeight = 20;
constexpr int kCaptionBorder = 2;
// What the caption and the border add round the client area.
constexpr QMargins kCaptionFrame(kCaptionBorder, kCaptionBorder + kCaptionHeight, kCaptionBorder,
                                 kCaptionBorder);

} // namespace desktop

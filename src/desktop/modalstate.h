// Keeps a modal dialog open and in sight until it is answered, whatever the desktop's title bar
// offers on it.
#pragma once

class QWidget;

namespace desktop {

// For a modal dialog (WindowKind::ModalDialog), which has a title bar without buttons and ends
// only by its own buttons and keys:
// - on X11 the window manager is asked for that title bar at each opening, in the terms
//   managers honour (x11::askTitleWithoutButtons); some still draw buttons of their own
//   (openbox: minimise, maximise, close; xfwm4: roll up; KWin: minimise), and what those do is
//   answered here:
// - a close asked for by the window system (a title-bar close button, Alt+F4, a pager) is
//   ignored: the dialog stays open;
// - a minimise (the dialog's own, or the main window's that takes the dialog with it) is turned
//   back once, as soon as it is reported: the main window and the dialog are shown again and
//   the dialog is activated; a restore after minimising is no opening (focus and what was typed
//   stay);
// - a roll-up into the title bar (_NET_WM_STATE_SHADED) is turned back once it is reported.
// The keeper lives as long as the window.
void keepModalDialogState(QWidget* window);

} // namespace desktop

// The game's two kinds of message box, and the placement of a window's frame on the screen.
#pragma once

#include <QMessageBox>
#include <QSize>
#include <QString>

#include <memory>

class QWidget;

// Plain box: no icon, the application title ("Velmora") as caption, one "OK" button, centred
// on the screen, application-modal (no other window takes input while it is open). A box shown
// while the main window exists belongs to it (its transient parent, on X11 and Wayland).
// Returns when the box is closed, however it is closed.
void ShowMessage(const QString& text);

// Confirmation box: caption "Confirm", a question-mark icon, "&Yes" (the default) and "&No";
// Esc and closing the box answer No. Same placement and modality as the plain box.
// Returns true only for Yes.
bool ConfirmYesNo(const QString& text);

// A box with the application title as caption, the given icon and text, and one "OK" button
// (default and escape), shown as all the game's boxes are. Returns when it is closed.
void ShowOkBox(QMessageBox::Icon icon, const QString& text);

// The error box: as ShowOkBox, but its text is laid out by the box's own label, which wraps it
// between words and breaks a word wider than a line anywhere between its characters (never
// inside one), so that no line runs past the box's edge. The label's text is the text itself,
// character for character: a screen reader, a copy (Ctrl+C) and a test read exactly that. The box
// wraps a text wider than half the available width of its monitor, at most 500 pixels
// (QMessageBox's own rule), at that width; it is as tall as its lines.
void ShowReportBox(QMessageBox::Icon icon, const QString& text);

// Measures the box ShowReportBox(icon, text) would show, before it is shown: the same box, made
// as that one is and never shown, so that it has the same font, margins, icon and button row,
// on Wayland the same caption and border, and on X11 the frame the window manager will draw
// around it (asked of the manager, as the box itself asks it).
class ReportBoxGauge {
public:
    explicit ReportBoxGauge(QMessageBox::Icon icon);
    ~ReportBoxGauge();
    ReportBoxGauge(const ReportBoxGauge&) = delete;
    ReportBoxGauge& operator=(const ReportBoxGauge&) = delete;

    // The box's size with this text, as it will be shown (on Wayland its caption and border
    // included, the window manager's frame not).
    QSize size(const QString& text);
    // True when the box with this text, in its frame, fits the available area of the monitor it
    // opens on: all of it, the OK button included, is on the screen. On Wayland, where the
    // compositor does not tell it, the area is taken to leave 32 pixels for a panel (weston's).
    bool fits(const QString& text);
    // No text of more characters than this fits (no character that shows is narrower than a
    // pixel): a caller need never lay out a longer one.
    qsizetype mostCharacters() const;

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};

// Centres a top-level window by its frame (title bar and borders as the window manager draws
// them), not by its client area, on the available area of the monitor the main window is on;
// the main window itself, and any window shown while there is no main window, on the primary
// monitor. Without a window manager the frame is the client area. Call it from the window's
// showEvent, once its size is final and before the window system shows it: the window opens
// where it stays. The frame is asked of the window manager before the window is mapped; a
// manager that does not tell is taken to draw the last frame seen in this run, and if the
// real one differs, the window is moved once, as soon as it is framed (within a second).
void centreonscreen(QWidget* window);

// The game's kinds of message box, handed to the desktop layer.
#pragma once

#include <QMessageBox>
#include <QSize>
#include <QString>

#include <memory>

class QWidget;

// Plain box: no icon, the application title ("Velmora") as caption, one "OK" button, centred
// on the screen (the main window's monitor), application-modal (no other window takes input
// while it is open). A box shown while the main window exists belongs to it (its transient
// parent, on X11 and Wayland). The desktop layer places it and keeps it (desktop/desktop.h).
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
// and the frame the desktop will put round it (desktop::roomAtOpening).
class ReportBoxGauge {
public:
    explicit ReportBoxGauge(QMessageBox::Icon icon);
    ~ReportBoxGauge();
    ReportBoxGauge(const ReportBoxGauge&) = delete;
    ReportBoxGauge& operator=(const ReportBoxGauge&) = delete;

    // The box's size with this text, as it will be shown, without the frame the desktop puts
    // round it (the window manager's, or on Wayland the game's caption and border).
    QSize size(const QString& text);
    // True when the box with this text, in its frame, fits the available area of the monitor it
    // opens on: all of it, the OK button included, is on the screen (desktop::roomAtOpening).
    bool fits(const QString& text);
    // No text of more characters than this fits (no character that shows is narrower than a
    // pixel): a caller need never lay out a longer one.
    qsizetype mostCharacters() const;

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};

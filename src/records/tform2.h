// The winner dialog: asks the name of a player who has beaten the record.
#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class TForm1;

// Shown modally by the main window's end of a game. OK (or Enter, OK being the default
// button) stores the record and closes the dialog; Esc does nothing. The window system's own
// close command closes it as a cancel: nothing is stored. It stays at its size (no maximise,
// no full screen), is centred on the main window at each opening, and on Wayland carries a
// caption of its own with no buttons, so it cannot be minimised out of reach there
// (desktop/desktop.h).
// Focus: at the first opening Edit1 has the focus with its text selected; at later openings
// the focus returns to whichever of Edit1 and Button1 had it when the dialog last closed. A
// restore after the dialog was minimised is no opening: the focus and the text stay.
class TForm2 : public QDialog {
    Q_OBJECT

public:
    explicit TForm2(TForm1* mainWindow);

    // Shows the dialog modally and returns when it closes.
    int ShowModal();
    void Button1Click();

    QLineEdit* Edit1 = nullptr;
    QPushButton* Button1 = nullptr;

    void setVisible(bool visible) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    TForm1* m_main;
    int m_openings = 0; // how often the dialog has been shown in this run
    QWidget* m_lastFocus = nullptr;
};

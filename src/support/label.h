// A text label with toolkit-style mouse events: down, up, and a click on release inside.
#pragma once

#include "support/colors.h"

#include <QLabel>
#include <functional>

// Mouse contract:
// - OnMouseDown runs when any button is pressed on the label (a double click's second press
//   included); OnMouseUp when that button is released, wherever the pointer is by then.
// - OnClick runs for the left button only, on the release, before OnMouseUp, and only when the
//   press was a single press on the label and the release lies inside the label; the second
//   press of a double click gives no second click.
class Label : public QLabel {
    Q_OBJECT

public:
    // A label whose box is fixed at (x, y, w x h), its text aligned in it as given (top).
    Label(QWidget* parent, const QString& text, QRect box, Qt::Alignment horizontal);
    // A label at (x, y) that sizes itself to its text.
    Label(QWidget* parent, const QString& text, QPoint topLeft);

    void setFontColor(TColor color);

    // Sets the text. A label that shows a value (setAccessibleValueName) has a screen reader
    // told each new text with what it is ("Жизни: 3", support/accessibility.h: announce); a
    // text set again unchanged is told nothing. Its accessible name is its text, as any
    // label's: what it is comes from its caption label (the caption's buddy is the value).
    void setText(const QString& text);
    void setAccessibleValueName(const QString& what);

    std::function<void()> OnClick;
    std::function<void(Qt::MouseButton)> OnMouseDown;
    std::function<void(Qt::MouseButton)> OnMouseUp;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_valueName;
    bool m_clickArmed = false;
};

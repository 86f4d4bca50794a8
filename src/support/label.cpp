// Labels that size themselves or keep a fixed box, and turn mouse presses into clicks.
#include "support/label.h"

#include "support/accessibility.h"

#include <QMouseEvent>

// Places a text label either in a fixed box or at the size of its text, and turns raw mouse events
// into callbacks that may be left empty. The three mouse handlers share one armed flag: a left
// press sets it, and a double click's second press or the release clears it.
Label::Label(QWidget* parent, const QString& text, QRect box, Qt::Alignment horizontal)
    : QLabel(text, parent) {
    setGeometry(box);
    setAlignment(horizontal | Qt::AlignTop);
    setFocusPolicy(Qt::NoFocus);
}

Label::Label(QWidget* parent, const QString& text, QPoint topLeft) : QLabel(text, parent) {
    move(topLeft);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setFocusPolicy(Qt::NoFocus);
    adjustSize();
}

void Label::setFontColor(TColor color) {
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, toQColor(color));
    setPalette(pal);
}

void Label::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        m_clickArmed = true;
    if (OnMouseDown)
        OnMouseDown(event->button());
}

// Qt sends a double click as press, release, double click, release: the first release clicks, the
// last finds the flag down.
void Label::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        m_clickArmed = false;
    if (OnMouseDown)
        OnMouseDown(event->button());
}

void Label::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        const bool click = m_clickArmed && rect().contains(event->position().toPoint());
        // Cleared before the callback runs, and also when the release lies outside, so no press
        // counts twice.
        m_clickArmed = false;
        if (click && OnClick)
            OnClick();
    }
    if (OnMouseUp)
        OnMouseUp(event->button());
}

void Label::setText(const QString& text) {
    // Compared before the base call, after which both texts would be equal.
    const bool changed = text != QLabel::text();
    QLabel::setText(text);
    if (changed && !m_valueName.isEmpty())
        announce(this, m_valueName + QStringLiteral(": ") + text);
}

void Label::setAccessibleValueName(const QString& what) {
    m_valueName = what;
}

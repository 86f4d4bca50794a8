// The poison-period spin box: typed text kept, stepping within limits, clamping as the focus
// leaves.
#include "support/spinedit.h"

#include "support/accessibility.h"
#include "support/intparse.h"
#include "support/toolkiterror.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <climits>

namespace {

// The box's text read by the game's one integer parse; false when that parse rejects it.
bool typedNumber(const QString& text, int& value) {
    try {
        value = StrToInt(text);
        return true;
    } catch (const ToolkitError&) {
        return false;
    }
}

// Only digits and signs can be typed into the box.
bool onlyDigitsAndSigns(const QString& text) {
    for (const QChar ch : text)
        if (!(ch >= u'0' && ch <= u'9') && ch != u'+' && ch != u'-')
            return false;
    return true;
}

} // namespace

SpinEdit::SpinEdit(QWidget* parent, int minValue, int maxValue, int value)
    : QSpinBox(parent), m_min(minValue), m_max(maxValue) {
    // A screen reader is told the limits below, not this range (support/accessibility.h).
    installAccessibleInterfaces();
    setRange(INT_MIN, INT_MAX);
    setValue(value);
    setSingleStep(1);
}

int SpinEdit::Value() const {
    int v = 0;
    return typedNumber(lineEdit()->text(), v) ? v : m_min;
}

void SpinEdit::stepBy(int steps) {
    const qint64 target = qint64(Value()) + steps; // a typed 2147483647 may step up
    setValue(static_cast<int>(qBound(qint64(m_min), target, qint64(m_max))));
    selectAll();
}

QValidator::State SpinEdit::validate(QString& input, int& /*pos*/) const {
    if (!onlyDigitsAndSigns(input))
        return QValidator::Invalid;
    // A text the parse rejects ("", "-", "5-", "99999999999") may stand while typing; its
    // value is then the minimum.
    int v = 0;
    return typedNumber(input, v) ? QValidator::Acceptable : QValidator::Intermediate;
}

int SpinEdit::valueFromText(const QString& text) const {
    int v = 0;
    return typedNumber(text, v) ? v : m_min;
}

QAbstractSpinBox::StepEnabled SpinEdit::stepEnabled() const {
    StepEnabled on = StepNone;
    if (isEnabled()) {
        // A typed value beyond a limit steps to that limit, whichever way the step goes.
        const int v = Value();
        if (v != m_max)
            on |= StepUpEnabled;
        if (v != m_min)
            on |= StepDownEnabled;
    }
    return on;
}

template <typename Handler> void SpinEdit::keepingText(Handler&& handler) {
    const QString typed = lineEdit()->text();
    handler();
    if (lineEdit()->text() != typed)
        lineEdit()->setText(typed);
}

void SpinEdit::bringWithinLimits() {
    int typed = 0;
    if (!typedNumber(lineEdit()->text(), typed) || (typed >= m_min && typed <= m_max))
        return;
    const int v = typed < m_min ? m_min : m_max;
    setValue(v);
    lineEdit()->setText(textFromValue(v));
}

void SpinEdit::keyPressEvent(QKeyEvent* event) {
    // Only the Up and Down keys step; Page Up and Page Down leave the value alone.
    if (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown) {
        event->ignore();
        return;
    }
    // Enter takes the value as QSpinBox reads it, and would show it so.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        keepingText([&] { QSpinBox::keyPressEvent(event); });
        return;
    }
    QSpinBox::keyPressEvent(event);
}

void SpinEdit::focusOutEvent(QFocusEvent* event) {
    keepingText([&] { QSpinBox::focusOutEvent(event); });
    // The focus goes with the window, or to a popup menu, and comes back to the box.
    const Qt::FocusReason reason = event->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
        bringWithinLimits();
}

void SpinEdit::changeEvent(QEvent* event) {
    // The window's deactivation takes the value as QSpinBox reads it, and would show it so.
    keepingText([&] { QSpinBox::changeEvent(event); });
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        bringWithinLimits();
}

void SpinEdit::showEvent(QShowEvent* event) {
    keepingText([&] { QSpinBox::showEvent(event); });
}

void SpinEdit::hideEvent(QHideEvent* event) {
    keepingText([&] { QSpinBox::hideEvent(event); });
}

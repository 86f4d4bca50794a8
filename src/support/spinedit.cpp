// The poison-period spin box: typed numbers, stepping within limits, clamping on focus loss.
#include "support/spinedit.h"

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

void SpinEdit::bringWithinLimits(int typed) {
    const int v = qBound(m_min, typed, m_max);
    setValue(v);
    lineEdit()->setText(textFromValue(v));
}

void SpinEdit::keyPressEvent(QKeyEvent* event) {
    // Only the Up and Down keys step; Page Up and Page Down leave the value alone.
    if (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown) {
        event->ignore();
        return;
    }
    QSpinBox::keyPressEvent(event);
}

void SpinEdit::focusOutEvent(QFocusEvent* event) {
    // Read before Qt's own focus-out handling, which puts back the last valid value.
    const int typed = Value();
    QSpinBox::focusOutEvent(event);
    bringWithinLimits(typed);
}

void SpinEdit::changeEvent(QEvent* event) {
    QSpinBox::changeEvent(event);
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        bringWithinLimits(Value());
}

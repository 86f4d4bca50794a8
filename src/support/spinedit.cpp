// The poison-period spin box: typed numbers, stepping within limits, clamping on focus loss.
#include "support/spinedit.h"

#include <QEvent>
#include <QLineEdit>
#include <climits>

namespace {

// A typed number: optional sign and decimal digits, nothing else; false when not a number.
bool typedNumber(const QString& text, int& value) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    bool ok = false;
    const qlonglong v = t.toLongLong(&ok, 10);
    if (!ok)
        return false;
    value = static_cast<int>(qBound(qlonglong(INT_MIN), v, qlonglong(INT_MAX)));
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
    setValue(qBound(m_min, Value() + steps, m_max));
    selectAll();
}

QValidator::State SpinEdit::validate(QString& input, int& /*pos*/) const {
    const QString t = input.trimmed();
    if (t.isEmpty() || t == QLatin1String("-") || t == QLatin1String("+"))
        return QValidator::Intermediate;
    int v = 0;
    return typedNumber(t, v) ? QValidator::Acceptable : QValidator::Invalid;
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

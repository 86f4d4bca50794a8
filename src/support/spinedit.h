// A numeric spin box that lets any integer be typed but keeps its value within its limits.
#pragma once

#include <QSpinBox>

// Value contract:
// - the buttons and the Up and Down keys step by 1 and stay within minValue .. maxValue;
//   Page Up and Page Down do nothing;
// - digits and signs may be typed; Value() is the text read by StrToInt (support/intparse.h),
//   or minValue when StrToInt rejects it;
// - when the box loses the focus or is disabled, the value is brought to the nearer limit and
//   the text shows it.
class SpinEdit : public QSpinBox {
    Q_OBJECT

public:
    SpinEdit(QWidget* parent, int minValue, int maxValue, int value);

    int Value() const;
    int minValue() const { return m_min; }
    int maxValue() const { return m_max; }

    void stepBy(int steps) override;

protected:
    QValidator::State validate(QString& input, int& pos) const override;
    int valueFromText(const QString& text) const override;
    StepEnabled stepEnabled() const override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Shows the typed value brought to the nearer limit.
    void bringWithinLimits(int typed);

    int m_min;
    int m_max;
};

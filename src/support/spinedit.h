// A numeric spin box that lets any integer be typed but keeps its value within its limits.
#pragma once

#include <QSpinBox>

// Value contract:
// - the buttons and the Up and Down keys step by 1 and stay within minValue .. maxValue, and
//   the text then shows the value stepped to; Page Up and Page Down do nothing;
// - digits and signs may be typed; Value() is the text read by StrToInt (support/intparse.h),
//   or minValue when StrToInt rejects it;
// - the text stays exactly as typed ("+7", "05", "", "-" stay so), with one exception: when
//   the focus moves from the box to another place in its window (Tab, a click, the window
//   itself taking it), or the box is disabled, a typed number beyond a limit is replaced by
//   that limit ("15" shows "10", "0" shows "1"). The focus leaving with the window (another
//   window activated, the window minimised) or for a popup menu changes nothing.
class SpinEdit : public QSpinBox {
    Q_OBJECT

public:
    SpinEdit(QWidget* parent, int minValue, int maxValue, int value);

    int Value() const;
    // The limits of the value; QSpinBox's own range is wider, so that any integer can be
    // typed. A screen reader is told these (support/accessibility.h).
    int minValue() const { return m_min; }
    int maxValue() const { return m_max; }
    // The line edit that holds the text, for the accessible interface to read and edit.
    using QSpinBox::lineEdit;

    void stepBy(int steps) override;

protected:
    QValidator::State validate(QString& input, int& pos) const override;
    int valueFromText(const QString& text) const override;
    StepEnabled stepEnabled() const override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Runs one of QSpinBox's own handlers, which rewrite the text as the value they last took
    // ("05" as "5", "" as the value before it), and puts the typed text back.
    template <typename Handler> void keepingText(Handler&& handler);
    // A typed number beyond a limit is replaced by that limit; any other text is left alone.
    void bringWithinLimits();

    int m_min;
    int m_max;
};

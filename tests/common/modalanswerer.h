// Answers modal boxes in tests: finds the active modal widget, notes what it said, replies.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>

class QLabel;
class QWidget;

// The label that shows a message box's text: its one visible label that holds text (the box's
// own label, or the error box's label that takes its place); nullptr when there is none.
QLabel* shownTextLabel(const QWidget* box);
// A message box's text as it is shown: the text of that label, character for character.
QString shownText(const QWidget* box);

// What a modal box showed when it was answered.
struct SeenBox {
    QString title;
    QString text;        // a message box's text as shown (shownText); empty for other dialogs
    int icon = -1;       // QMessageBox::Icon, or -1 for other dialogs
    QStringList buttons; // a message box's button texts
};

// While alive, polls every few milliseconds for QApplication::activeModalWidget() and gives
// the next queued answer to each new box it finds. With no answer queued it presses the box's
// escape route (Esc), and closes a box that ignores Esc, so an unexpected box never blocks a
// test; it is still noted in seen().
class ModalAnswerer : public QObject {
    Q_OBJECT

public:
    using Answer = std::function<void(QWidget*)>;

    ModalAnswerer();

    // Clicks the message-box button whose text is buttonText ("&Yes", "&No", "OK").
    ModalAnswerer& click(const QString& buttonText);
    // Clicks the button of a box whose text is buttonText; fails the test when it has none.
    static void pressButton(QWidget* box, const QString& buttonText);
    // Sends a key press and release to the box's focus widget (or the box).
    ModalAnswerer& key(int qtKey);
    // Runs any action on the box (for example, types into a dialog and presses its button).
    ModalAnswerer& act(Answer answer);

    const QList<SeenBox>& seen() const { return m_seen; }
    int pending() const { return static_cast<int>(m_answers.size()); }

private:
    void poll();

    QTimer m_timer;
    QList<Answer> m_answers;
    QList<SeenBox> m_seen;
    QList<QPointer<QWidget>> m_busy; // boxes whose answers have not returned yet
};

// Polling modal-box answerer for the offscreen window tests.
#include "common/modalanswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTest>

ModalAnswerer::ModalAnswerer() {
    m_timer.setInterval(5);
    connect(&m_timer, &QTimer::timeout, this, &ModalAnswerer::poll);
    m_timer.start();
}

ModalAnswerer& ModalAnswerer::click(const QString& buttonText) {
    return act([buttonText](QWidget* box) {
        for (QAbstractButton* b : box->findChildren<QAbstractButton*>()) {
            if (b->text() == buttonText) {
                b->click();
                return;
            }
        }
        QFAIL(qPrintable(QStringLiteral("no button \"%1\" on the box").arg(buttonText)));
    });
}

ModalAnswerer& ModalAnswerer::key(int qtKey) {
    return act([qtKey](QWidget* box) {
        QWidget* target = box->focusWidget() ? box->focusWidget() : box;
        QTest::keyClick(target, static_cast<Qt::Key>(qtKey));
    });
}

ModalAnswerer& ModalAnswerer::act(Answer answer) {
    m_answers << std::move(answer);
    return *this;
}

void ModalAnswerer::poll() {
    // A dialog that lives on (the winner dialog) is a new box at each opening.
    if (m_busyWith && !m_busyWith->isVisible())
        m_busyWith = nullptr;
    QWidget* box = QApplication::activeModalWidget();
    if (!box || box == m_busyWith || !box->isVisible())
        return;
    m_busyWith = box;
    SeenBox seen;
    seen.title = box->windowTitle();
    if (auto* mb = qobject_cast<QMessageBox*>(box)) {
        seen.text = mb->text();
        seen.icon = mb->icon();
        for (QAbstractButton* b : mb->buttons())
            seen.buttons << b->text();
    }
    m_seen << seen;
    Answer answer = m_answers.isEmpty() ? Answer([](QWidget* w) {
        QTest::keyClick(w->focusWidget() ? w->focusWidget() : w, Qt::Key_Escape);
        // A dialog that ignores Esc (the winner dialog) is closed as the window system would.
        if (w->isVisible())
            w->close();
    })
                                        : m_answers.takeFirst();
    // The answer runs from a timer of its own, so that a box it opens in turn (an error report
    // from a dialog's OK) is found by this poll and answered too.
    QPointer<QWidget> guard(box);
    QTimer::singleShot(0, this, [this, guard, answer] {
        if (!guard)
            return;
        answer(guard);
        // The box is done with: when it stays open (a dialog whose OK failed) or opens again
        // (the winner dialog lives on), it is answered again.
        if (m_busyWith == guard)
            m_busyWith = nullptr;
    });
}

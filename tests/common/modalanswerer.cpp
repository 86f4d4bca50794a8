// Polling modal-box answerer for the offscreen window tests.
#include "common/modalanswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QTest>

QLabel* shownTextLabel(const QWidget* box) {
    QLabel* shown = nullptr;
    for (QLabel* label : box->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(box) || label->text().isEmpty())
            continue;
        if (shown)
            return nullptr; // two texts: neither is the box's text
        shown = label;
    }
    return shown;
}

QString shownText(const QWidget* box) {
    const QLabel* label = shownTextLabel(box);
    return label ? label->text() : QString();
}

ModalAnswerer::ModalAnswerer() {
    m_timer.setInterval(5);
    connect(&m_timer, &QTimer::timeout, this, &ModalAnswerer::poll);
    m_timer.start();
}

void ModalAnswerer::pressButton(QWidget* box, const QString& buttonText) {
    for (QAbstractButton* b : box->findChildren<QAbstractButton*>()) {
        if (b->text() == buttonText) {
            b->click();
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no button \"%1\" on the box").arg(buttonText)));
}

ModalAnswerer& ModalAnswerer::click(const QString& buttonText) {
    return act([buttonText](QWidget* box) { pressButton(box, buttonText); });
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
    QWidget* box = QApplication::activeModalWidget();
    if (!box || !box->isVisible() || m_busy.contains(box))
        return;
    SeenBox seen;
    seen.title = box->windowTitle();
    if (auto* mb = qobject_cast<QMessageBox*>(box)) {
        seen.text = shownText(mb);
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
    // from a dialog's OK) is found by this poll and answered too. A box stays taken until its
    // answer has returned; when it is still open then (a dialog whose OK failed), or opens
    // again later (the winner dialog lives on), it is a new box to answer.
    QPointer<QWidget> guard(box);
    m_busy << guard;
    QTimer::singleShot(0, this, [this, guard, answer] {
        if (guard)
            answer(guard);
        m_busy.removeAll(guard);
        m_busy.removeAll(nullptr);
    });
}

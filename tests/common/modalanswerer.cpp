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
    QPointer<QWidget> guard(box);
    if (m_answers.isEmpty()) {
        QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Escape);
        // A dialog that ignores Esc (the winner dialog) is closed as the window system would.
        if (guard && guard->isVisible())
            guard->close();
    } else {
        Answer answer = m_answers.takeFirst();
        answer(box);
    }
    // A box that stays open after its answer (a dialog whose OK failed) may be answered again.
    if (guard && guard->isVisible())
        m_busyWith = nullptr;
}

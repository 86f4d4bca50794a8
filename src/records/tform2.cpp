// The winner dialog's layout, focus rules and its OK handler.
#include "records/tform2.h"

#include "app/tform1.h"
#include "desktop/desktop.h"
#include "support/cp1251.h"
#include "support/errorreport.h"
#include "support/fonts.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <limits>

TForm2::TForm2(TForm1* mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_main(mainWindow) {
    setWindowTitle(QStringLiteral("Победитель!"));
    setFont(defaultFont());
    setFixedSize(138, 65);
    setModal(true);

    Edit1 = new QLineEdit(this);
    Edit1->setGeometry(8, 8, 121, 21);
    Edit1->setMaxLength(std::numeric_limits<int>::max()); // a name has no length limit
    // The name is stored in Windows-1251: the field takes only what the records file holds.
    Edit1->setValidator(new Cp1251LineValidator(Edit1));
    Edit1->setAccessibleName(QStringLiteral("Имя игрока"));

    Button1 = new QPushButton(QStringLiteral("ОК"), this);
    Button1->setGeometry(32, 40, 75, 17);
    Button1->setDefault(true);
    Button1->setAutoDefault(false);
    connect(Button1, &QPushButton::clicked, this, [this] { guarded([this] { Button1Click(); }); });
    setTabOrder(Edit1, Button1);
    desktop::manage(this, desktop::WindowKind::ModalDialog);
}

int TForm2::ShowModal() {
    const int result = exec();
    m_lastFocus = focusWidget();
    return result;
}

void TForm2::setVisible(bool visible) {
    QDialog::setVisible(visible);
    // Showing a dialog sends its focus widget a tab-style focus-in, which selects the whole
    // text of a line edit; only the first opening keeps that selection.
    if (visible && m_openings > 1)
        Edit1->deselect();
}

void TForm2::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A restore after minimising is a show the window system sends: no opening, the focus and
    // what the player typed stay as they are.
    if (event->spontaneous())
        return;
    if (++m_openings == 1) {
        Edit1->setFocus(Qt::OtherFocusReason);
        Edit1->selectAll();
    } else if (m_lastFocus) {
        m_lastFocus->setFocus(Qt::OtherFocusReason);
    }
}

void TForm2::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TForm2::Button1Click() {
    m_main->storenewrecord(Edit1->text());
    accept();
}

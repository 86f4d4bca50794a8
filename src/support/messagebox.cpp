// Plain and confirmation message boxes, application-modal, handed to the desktop layer.
#include "support/messagebox.h"

#include "desktop/desktop.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {

// Shows a box application-modal, handed to the desktop layer (centred, kept at its size, on
// Wayland with a caption whose close button answers as Esc does); returns when it is closed.
void execCentred(QMessageBox& box) {
    // A box shows its text as it stands: a rejected record line such as "<b>5</b>" is not
    // taken for markup.
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    // After the modality: QMessageBox sets its window flags anew there.
    desktop::manage(&box, desktop::WindowKind::Box);
    box.exec();
}

} // namespace

void ShowOkBox(QMessageBox::Icon icon, const QString& text) {
    QMessageBox box(icon, QApplication::applicationName(), text, QMessageBox::NoButton,
                    desktop::mainWindow());
    QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    execCentred(box);
}

void ShowMessage(const QString& text) {
    ShowOkBox(QMessageBox::NoIcon, text);
}

bool ConfirmYesNo(const QString& text) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"), text, QMessageBox::NoButton,
                    desktop::mainWindow());
    QPushButton* yes = box.addButton(QStringLiteral("&Yes"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(no);
    execCentred(box);
    return box.clickedButton() == yes;
}

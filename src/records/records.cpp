// Records: the start-up check of the records file, the current record, saving, the panel.
#include "app/tform1.h"

#include "records/recordtable.h"
#include "records/tform2.h"
#include "support/accessibility.h"
#include "support/intparse.h"
#include "support/label.h"
#include "support/messagebox.h"
#include "support/spinedit.h"
#include "support/toolkiterror.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>

namespace {
const QString kNone = QStringLiteral("нет");
const QString kRecordsOff = QStringLiteral("Запись рекордов не будет производиться");

// A panel row as it is shown: label, separator, score, separator, holder, whole while the row
// is no wider than the screen, else its start and an ellipsis within that width. Parts of
// more characters than the screen has pixels are cut before they are joined and measured,
// so a huge name is neither copied nor laid out whole.
QString panelrow(const QString& label, const QString& score, const QString& holder,
                 const QWidget* panel) {
    const QScreen* screen = panel->screen();
    const int width = screen ? screen->geometry().width() : 1920;
    const QString separator = QStringLiteral("  /  ");
    const QString row =
        label.left(width) + separator + score.left(width) + separator + holder.left(width);
    const QFontMetrics metrics = panel->fontMetrics();
    if (row.size() <= width && metrics.horizontalAdvance(row) <= width)
        return row;
    const QString start = row.left(width);
    const QString elided = metrics.elidedText(start, Qt::ElideRight, width);
    // Characters of no width (a run of NULs) fit whatever their number: cut them all the same.
    return elided == start ? start + QChar(0x2026) : elided;
}
} // namespace

void TForm1::checkrecordsfile() {
    // The file test of the original toolkit: a folder of that name is no file.
    const QFileInfo file(recordsfilename());
    if (file.exists() && !file.isDir())
        return;
    const QString question =
        QStringLiteral("Внимание! Отсутствует файл Players.dat. Он необходим для фиксирования "
                       "информации о рекордах. Хотите его создать?") +
        QStringLiteral("\n\r") + QStringLiteral("Убедитесь, что диск не защищен от записи");
    if (ConfirmYesNo(question)) {
        try {
            Memo1.saveToFile(recordsfilename());
            Memo1.loadFromFile(recordsfilename());
        } catch (const ToolkitError&) {
            ShowMessage(QStringLiteral("Не удается создать файл Players.dat для хранения "
                                       "информации о рекордах.\r\n") +
                        kRecordsOff);
            recordsoff();
        }
    } else {
        ShowMessage(kRecordsOff);
        recordsoff();
    }
}

void TForm1::recordsoff() {
    norecords = true;
    Label10->setText(kNone);
    Label7->setText(kNone);
    Label11->hide();
}

int TForm1::currentscoreline() const {
    return recordscoreline(CheckBox1->isChecked(), SpinEdit1->Value());
}

QString TForm1::recordline(int line) const {
    return line >= 0 && line < Memo1.count() ? Memo1.Strings[line] : QString();
}

void TForm1::showcurrentrecord() {
    if (norecords) {
        Label10->setText(kNone);
        Label7->setText(kNone);
        return;
    }
    Memo1.loadFromFile(recordsfilename());
    const int line = currentscoreline();
    Label10->setText(recordline(line));
    Label7->setText(recordline(line + 1));
}

void TForm1::newrecordcheck() {
    if (norecords)
        return;
    if (StrToInt(Label2->text()) > StrToInt(Label10->text())) {
        Form2->Edit1->setText(Label7->text());
        Form2->ShowModal();
    }
}

void TForm1::storenewrecord(const QString& typedName) {
    Label10->setText(Label2->text());
    Label7->setText(recordholdername(typedName));
    const int line = currentscoreline();
    completerecordtable(Memo1.Strings, line + 1);
    Memo1.Strings[line] = Label10->text();
    Memo1.Strings[line + 1] = Label7->text();
    Memo1.saveToFile(recordsfilename());
}

void TForm1::showrec() {
    if (Memo2->isVisible()) {
        // A focused panel leaves the focus to the window, not to the next control.
        QWidget* focus = focusWidget();
        if (focus && (focus == Memo2 || Memo2->isAncestorOf(focus)))
            focusform();
        Memo2->hide();
        announce(this, QStringLiteral("Лучшие результаты скрыты"));
        return;
    }
    Memo1.loadFromFile(recordsfilename());
    QStringList panel = Memo2->toPlainText().split(QLatin1Char('\n'));
    while (panel.size() < 14)
        panel << QString();
    panel[0] = QStringLiteral("            ЛУЧШИЕ РЕЗУЛЬТАТЫ");
    panel[1] = QStringLiteral("\"отрава\" на ... ходу / результат / игрок");
    for (int line = 3; line <= 13; ++line) {
        const int k = line - 2;
        panel[line] =
            panelrow(recordline(3 * k - 3), recordline(3 * k - 2), recordline(3 * k - 1), Memo2);
    }
    Memo2->setPlainText(panel.join(QLatin1Char('\n')));
    Memo2->show();
    // Shown without the focus: a screen reader is told (Tab reaches the panel's rows).
    announce(this, QStringLiteral("Лучшие результаты показаны"));
}

void TForm1::Label11Click() {
    showrec();
}

void TForm1::Label11MouseDown(Qt::MouseButton) {
    Label11->setFontColor(clRed);
}

void TForm1::Label11MouseUp(Qt::MouseButton) {
    Label11->setFontColor(clMaroon);
}

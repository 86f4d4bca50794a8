// The game with its main window's native window made before the first show: "window" asks the
// main window for its id, "view" the board image, "label" the start label (which gives its
// siblings, the board image among them, windows of their own too), as an accessibility bridge
// or a platform plugin may do; then it runs as the game does.
#include "app/tform1.h"
#include "records/tform2.h"
#include "support/fonts.h"
#include "support/label.h"
#include "support/palette.h"
#include "support/rasterview.h"

#include <QApplication>
#include <QByteArray>
#include <cstdio>

int main(int argc, char** argv) {
    const QByteArray mode = argc == 2 ? QByteArray(argv[1]) : QByteArray();
    if (mode != "window" && mode != "view" && mode != "label") {
        std::fprintf(stderr, "usage: %s window|view|label\n", argv[0]);
        return 2;
    }
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1"); // as the game runs
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    QApplication::setFont(defaultFont());
    useDefaultLook();

    Form1 = new TForm1;
    Form2 = new TForm2(Form1);
    QWidget* asked = mode == "window" ? static_cast<QWidget*>(Form1)
                     : mode == "view" ? static_cast<QWidget*>(Form1->Image1)
                                      : static_cast<QWidget*>(Form1->Label1);
    asked->winId();
    Form1->show();
    const int code = QApplication::exec();
    delete Form2;
    Form2 = nullptr;
    delete Form1;
    Form1 = nullptr;
    return code;
}

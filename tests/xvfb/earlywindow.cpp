// The game with its main window's native window made before the first show: "window" asks the
// main window for its id, "view" the board image, "label" the start label (which gives its
// siblings, the board image among them, windows of their own too), as an accessibility bridge
// or a platform plugin may do; otherwise it runs as the game does.
#include "app/startup.h"
#include "app/tform1.h"
#include "support/label.h"
#include "support/rasterview.h"

#include <QByteArray>
#include <cstdio>

int main(int argc, char** argv) {
    const QByteArray mode = argc == 2 ? QByteArray(argv[1]) : QByteArray();
    if (mode != "window" && mode != "view" && mode != "label") {
        std::fprintf(stderr, "usage: %s window|view|label\n", argv[0]);
        return 2;
    }
    return runVelmora(argc, argv, [&mode] {
        QWidget* asked = mode == "window" ? static_cast<QWidget*>(Form1)
                         : mode == "view" ? static_cast<QWidget*>(Form1->Image1)
                                          : static_cast<QWidget*>(Form1->Label1);
        asked->winId();
    });
}

// Program start: the application title and font, the main window, the winner dialog, the loop.
#include "app/startup.h"

#include "app/tform1.h"
#include "desktop/desktop.h"
#include "records/tform2.h"
#include "support/fonts.h"
#include "support/palette.h"

#include <QApplication>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>

#include <csignal>
#include <cstdio>
#include <cstdlib>

TForm1* Form1 = nullptr;
TForm2* Form2 = nullptr;

namespace {

// The icon is a PNG, which Qt reads itself: named as such, with no guessing from the content,
// no image-format plugin (GIF, ICO, JPEG and their libraries) is loaded before the window maps.
// The window takes the 64-pixel picture (title bars and task bars show 16 to 64 pixels): the
// 256-pixel one cost 4 ms of start-up to decode, convert and hand to the window system.
// Launchers take the larger sizes from the installed icon theme.
QIcon bundledIcon(const QString& path) {
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    const QImage image = reader.read();
    return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
}

} // namespace

int runVelmora(int argc, char** argv, const std::function<void()>& beforeShow) {
    // The font configuration is read while Qt loads its libraries and connects to the display.
    prefetchFonts();
    // A save that runs into the file-size limit fails with "Stream write error" and leaves
    // the old records file whole; the signal the kernel sends with it would end the game.
    std::signal(SIGXFSZ, SIG_IGN);
    // A tick repaints two or three 20 x 20 cells, one of them flushed by the tick before. With
    // X11 shared memory Qt makes each paint over pixels it has flushed wait for the X server
    // (a round trip); sent over the socket the tick's cells cost a third less CPU at every
    // scale (1, 1.5 and 2: docs/performance.md). Qt reads any value of this variable as "off".
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    QApplication::setDesktopFileName(QStringLiteral("io.velmora.Velmora"));
    QApplication::setWindowIcon(bundledIcon(QStringLiteral(":/velmora/icons/velmora-64.png")));
    QApplication::setFont(defaultFont());
    useDefaultLook();

    Form1 = new TForm1;
    Form2 = new TForm2(Form1);
    if (beforeShow)
        beforeShow();
    Form1->show();
    const int code = QApplication::exec();
    delete Form2;
    Form2 = nullptr;
    delete Form1;
    Form1 = nullptr;
    // On Wayland Qt's display teardown, in the application's destructor, can wait for ever on
    // Qt's own Wayland event thread (seen with every core busy, about one run in five: the
    // windows gone, the process left running). Nothing is left to save or to show by now: the
    // process ends here, its output flushed; the compositor drops the connection.
    if (desktop::onWayland()) {
        std::fflush(nullptr);
        std::_Exit(code);
    }
    return code;
}

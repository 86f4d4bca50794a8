// Key translation from Qt's key codes to the virtual-key codes of the game's key handler.
#include "support/keycodes.h"

#include "desktop/desktop.h"

#include <QGuiApplication>
#include <QKeyEvent>

namespace {
// The XKB key code (evdev code + 8) of the key that carries H on a standard keyboard.
constexpr quint32 kXkbKeyCodeH = 43;
// The Cyrillic letter ER, which the Russian layout puts on the H key (Qt reports the
// upper-case letter's code point as the key).
constexpr int kCyrillicEr = 0x0420;

// The platforms whose native scan code is the XKB key code: X11 and every Wayland variant.
bool scancodesarexkb() {
    static const bool xkb =
        QGuiApplication::platformName() == QLatin1String("xcb") || desktop::onWayland();
    return xkb;
}
} // namespace

int virtualKeyCode(const QKeyEvent& event) {
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Pause:
        return VK_PAUSE;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_H:
    case kCyrillicEr:
        return VK_H;
    default:
        break;
    }
    if (event.nativeScanCode() == kXkbKeyCodeH && scancodesarexkb())
        return VK_H;
    return 0;
}

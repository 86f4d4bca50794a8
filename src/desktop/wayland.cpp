// On Wayland, the player's button presses followed on Qt's own connection, and the activation of
// a window asked for with the serial of one of them.
#include "desktop/wayland.h"

#include "desktop/desktop.h"
#include "desktop/guard.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QThread>
#include <QWidget>
#include <QWindow>

#ifdef VELMORA_HAVE_WAYLAND
#include <qpa/qplatformnativeinterface.h>
#include <qpa/qplatformwindow.h>

#include <wayland-client.h>
#include <xdg-activation-v1-client-protocol.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#endif

namespace desktop::wayland {

#ifdef VELMORA_HAVE_WAYLAND
namespace {

QPlatformNativeInterface* native() {
    return onWayland() ? QGuiApplication::platformNativeInterface() : nullptr;
}

// Qt's connection to the compositor; nullptr off Wayland.
wl_display* qtdisplay() {
    QPlatformNativeInterface* n = native();
    return n ? static_cast<wl_display*>(n->nativeResourceForIntegration("wl_display")) : nullptr;
}

// The surface of a shown window; nullptr while it has none.
wl_surface* surfaceof(QWidget* window) {
    QPlatformNativeInterface* n = native();
    QWindow* handle = window ? window->windowHandle() : nullptr;
    if (!n || !handle || !handle->handle())
        return nullptr;
    return static_cast<wl_surface*>(n->nativeResourceForWindow("surface", handle));
}

// The layer's own objects on Qt's connection: a registry, the first seat and its pointer, and
// xdg_activation_v1. They are on the connection's default queue, which Qt dispatches in the GUI
// thread (Qt's event thread only reads), so the listeners below run there, between Qt's own.
// Qt's seat is bound at a version whose events Qt handles; the layer binds one of its own at a
// version whose events it knows, and takes the pointer only while the seat has one (asking a
// seat that never had a pointer for one is a protocol error, which ends the connection).
struct Presses {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_seat* seat = nullptr;
    uint32_t seatname = 0;
    wl_pointer* pointer = nullptr;
    xdg_activation_v1* activation = nullptr;
    uint32_t activationname = 0;
    wl_surface* under = nullptr;        // the surface under the pointer, as the last enter told
    uint32_t pressserial = 0;           // the last press's, since the pointer came
    wl_surface* presssurface = nullptr; // where it was; nullptr when none was on the game's
    std::function<void(QWidget*)> onpress;
};

// The seat's events this code knows: those of wl_seat and wl_pointer up to version 5.
constexpr uint32_t seatversion = 5;

// The one set of objects for the run: made on the first followPresses() on Wayland, torn down
// when the application ends (see teardown()).
Presses*& presses() {
    static Presses* p = nullptr;
    return p;
}

// The objects for Qt's connection as it is now; nullptr without them, or when they were made
// for a connection that has since gone.
Presses* current() {
    Presses* p = presses();
    return p && p->display == qtdisplay() ? p : nullptr;
}

void releasepointer(Presses* p) {
    if (!p->pointer)
        return;
    if (wl_pointer_get_version(p->pointer) >= WL_POINTER_RELEASE_SINCE_VERSION)
        wl_pointer_release(p->pointer);
    else
        wl_pointer_destroy(p->pointer);
    p->pointer = nullptr;
    p->under = nullptr;
    p->presssurface = nullptr;
}

void releaseseat(Presses* p) {
    releasepointer(p);
    if (!p->seat)
        return;
    if (wl_seat_get_version(p->seat) >= WL_SEAT_RELEASE_SINCE_VERSION)
        wl_seat_release(p->seat);
    else
        wl_seat_destroy(p->seat);
    p->seat = nullptr;
    p->seatname = 0;
}

// The pointer's events: only enter, leave and a button's press matter.
void pointerenter(void* data, wl_pointer*, uint32_t, wl_surface* surface, wl_fixed_t, wl_fixed_t) {
    static_cast<Presses*>(data)->under = surface;
}
void pointerleave(void* data, wl_pointer*, uint32_t, wl_surface* surface) {
    auto* p = static_cast<Presses*>(data);
    if (p->under == surface)
        p->under = nullptr;
}
void pointermotion(void*, wl_pointer*, uint32_t, wl_fixed_t, wl_fixed_t) {}
void pointerbutton(void* data, wl_pointer*, uint32_t serial, uint32_t, uint32_t, uint32_t state) {
    auto* p = static_cast<Presses*>(data);
    Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
    if (state != WL_POINTER_BUTTON_STATE_PRESSED)
        return;
    p->pressserial = serial;
    p->presssurface = p->under;
    if (!p->onpress || !p->under)
        return;
    runGuarded([p] {
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (QWidget* window : windows) {
            if (window->isVisible() && surfaceof(window) == p->presssurface) {
                p->onpress(window);
                return;
            }
        }
    });
}
void pointeraxis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {}
void pointerframe(void*, wl_pointer*) {}
void pointeraxissource(void*, wl_pointer*, uint32_t) {}
void pointeraxisstop(void*, wl_pointer*, uint32_t, uint32_t) {}
void pointeraxisdiscrete(void*, wl_pointer*, uint32_t, int32_t) {}

wl_pointer_listener pointerlistener() {
    wl_pointer_listener l{}; // the members past version 5 stay null: never sent at that version
    l.enter = pointerenter;
    l.leave = pointerleave;
    l.motion = pointermotion;
    l.button = pointerbutton;
    l.axis = pointeraxis;
    l.frame = pointerframe;
    l.axis_source = pointeraxissource;
    l.axis_stop = pointeraxisstop;
    l.axis_discrete = pointeraxisdiscrete;
    return l;
}
const wl_pointer_listener pointerlisten = pointerlistener();

void seatcapabilities(void* data, wl_seat* seat, uint32_t capabilities) {
    auto* p = static_cast<Presses*>(data);
    if (!(capabilities & WL_SEAT_CAPABILITY_POINTER)) {
        releasepointer(p);
    } else if (!p->pointer) {
        p->pointer = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(p->pointer, &pointerlisten, p);
    }
}
void seatnamed(void*, wl_seat*, const char*) {}
const wl_seat_listener seatlisten = {seatcapabilities, seatnamed};

void registryglobal(void* data, wl_registry* registry, uint32_t name, const char* interface,
                    uint32_t version) {
    auto* p = static_cast<Presses*>(data);
    if (!p->seat && std::strcmp(interface, wl_seat_interface.name) == 0) {
        p->seat = static_cast<wl_seat*>(
            wl_registry_bind(registry, name, &wl_seat_interface, std::min(version, seatversion)));
        p->seatname = name;
        wl_seat_add_listener(p->seat, &seatlisten, p);
    } else if (!p->activation && std::strcmp(interface, xdg_activation_v1_interface.name) == 0) {
        p->activation = static_cast<xdg_activation_v1*>(
            wl_registry_bind(registry, name, &xdg_activation_v1_interface, 1));
        p->activationname = name;
    }
}
void registryremove(void* data, wl_registry*, uint32_t name) {
    auto* p = static_cast<Presses*>(data);
    if (p->seat && name == p->seatname) {
        releaseseat(p);
    } else if (p->activation && name == p->activationname) {
        xdg_activation_v1_destroy(p->activation);
        p->activation = nullptr;
        p->activationname = 0;
    }
}
const wl_registry_listener registrylisten = {registryglobal, registryremove};

// The compositor's answer to a token's commit: the token, kept in the QByteArray data points to.
void tokendone(void* data, xdg_activation_token_v1*, const char* name) {
    try {
        *static_cast<QByteArray*>(data) = QByteArray(name);
    } catch (...) {
        // Left empty: Qt's activation is asked for instead.
    }
}
const xdg_activation_token_v1_listener tokenlisten = {tokendone};

// At the application's end, while Qt's connection is still open (Qt's post routines run before
// its platform integration goes): the layer's objects are destroyed, the newest first. Should
// the connection have gone already, they are left to the end of the process: destroying an
// object of a closed connection would touch freed memory. (The game itself ends on Wayland
// before the application is destroyed, and leaves them so.)
void teardown() {
    Presses* p = presses();
    if (!p || p->display != qtdisplay())
        return;
    if (p->activation)
        xdg_activation_v1_destroy(p->activation);
    releaseseat(p);
    wl_registry_destroy(p->registry);
    wl_display_flush(p->display);
    delete p;
    presses() = nullptr;
}

} // namespace

void followPresses(const std::function<void(QWidget*)>& pressed) {
    if (presses())
        return;
    wl_display* display = qtdisplay();
    if (!display)
        return;
    auto* p = new Presses;
    p->display = display;
    p->onpress = pressed;
    p->registry = wl_display_get_registry(display);
    wl_registry_add_listener(p->registry, &registrylisten, p);
    // Qt sends the request with its own at the next turn of the event loop and dispatches the
    // answers: the globals come long before the player's first click.
    presses() = p;
    qAddPostRoutine(teardown);
}

bool activateForPress(QWidget* window, QWidget* pressed) {
    Presses* p = current();
    if (!p || !p->activation || !p->seat)
        return false;
    wl_surface* from = surfaceof(pressed);
    wl_surface* to = surfaceof(window);
    if (!from || from != p->presssurface || !to)
        return false;
    // mutter refuses the activation when the player's input (a key typed) comes between the
    // token's commit and the activation, which Qt's event loop would leave to its next turn: the
    // token is asked for on a queue of the layer's own and waited for here, one round trip. Safe
    // inside Qt's dispatch too: the round trip reads and dispatches only for that queue (Qt's
    // event thread, should it be reading, reads with it), and the events for Qt wait on Qt's
    // queue, which Qt dispatches on.
    wl_event_queue* queue = wl_display_create_queue(p->display);
    if (!queue)
        return false;
    auto* activation = static_cast<xdg_activation_v1*>(wl_proxy_create_wrapper(p->activation));
    if (!activation) {
        wl_event_queue_destroy(queue);
        return false;
    }
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(activation), queue);
    xdg_activation_token_v1* token = xdg_activation_v1_get_activation_token(activation);
    wl_proxy_wrapper_destroy(activation);
    QByteArray name;
    xdg_activation_token_v1_add_listener(token, &tokenlisten, &name);
    xdg_activation_token_v1_set_serial(token, p->pressserial, p->seat);
    xdg_activation_token_v1_set_surface(token, from);
    xdg_activation_token_v1_commit(token);
    const int answered = wl_display_roundtrip_queue(p->display, queue);
    xdg_activation_token_v1_destroy(token);
    wl_event_queue_destroy(queue);
    if (answered < 0 || name.isEmpty())
        return false;
    xdg_activation_v1_activate(p->activation, name.constData(), to);
    wl_display_flush(p->display);
    return true;
}

bool setSurfaceShown(QWidget* window, bool shown) {
    QWindow* handle = window && onWayland() ? window->windowHandle() : nullptr;
    QPlatformWindow* platform = handle ? handle->handle() : nullptr;
    if (!platform)
        return false;
    platform->setVisible(shown);
    return true;
}

#else // without Wayland's client library the layer leaves activation to Qt

void followPresses(const std::function<void(QWidget*)>&) {}

bool activateForPress(QWidget*, QWidget*) {
    return false;
}

bool setSurfaceShown(QWidget*, bool) {
    return false;
}

#endif

} // namespace desktop::wayland

// Asks the X server and the window manager about the game's windows: whether a manager runs,
// and the frame it will give a window, known before the window is mapped.
#include "support/x11desktop.h"

#include <QGuiApplication>
#include <QWidget>

#if defined(VELMORA_HAVE_XCB) && QT_CONFIG(xcb)
#define VELMORA_X11 1
#include <xcb/xcb.h>

#include <poll.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#endif

#ifdef VELMORA_X11
namespace {

// Qt's own connection to the X server; nullptr on any other platform.
xcb_connection_t* qtconnection() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t rootof(xcb_connection_t* c) {
    const xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    return it.rem ? it.data->root : xcb_window_t(XCB_WINDOW_NONE);
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return a;
}

// The 32-bit values of a property (at most 1024 of them); empty when it is unset.
QList<quint32> property32(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name,
                          xcb_atom_t type) {
    QList<quint32> values;
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, name, type, 0, 1024), nullptr);
    if (reply && reply->format == 32 && reply->type == type) {
        const auto* data = static_cast<const quint32*>(xcb_get_property_value(reply));
        const int count = xcb_get_property_value_length(reply) / 4;
        values = QList<quint32>(data, data + count);
    }
    std::free(reply);
    return values;
}

// EWMH: a manager names a child window of its own on the root, and that window names itself.
bool managerruns(xcb_connection_t* c) {
    const xcb_atom_t check = atom(c, "_NET_SUPPORTING_WM_CHECK");
    const QList<quint32> onroot = property32(c, rootof(c), check, XCB_ATOM_WINDOW);
    if (onroot.isEmpty())
        return false;
    const QList<quint32> onchild = property32(c, onroot.front(), check, XCB_ATOM_WINDOW);
    return !onchild.isEmpty() && onchild.front() == onroot.front();
}

// A connection of our own, for the events that answer a request (Qt reads its connection's
// events on a thread of its own); open for the rest of the run.
xcb_connection_t* eventconnection() {
    static xcb_connection_t* connection = [] {
        xcb_connection_t* c = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c)) {
            xcb_disconnect(c);
            return static_cast<xcb_connection_t*>(nullptr);
        }
        return c;
    }();
    return connection;
}

// Waits for a PropertyNotify of the given property on the window, up to the deadline.
bool waitforproperty(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name,
                     std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            const bool hit =
                (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
                reinterpret_cast<xcb_property_notify_event_t*>(event)->window == window &&
                reinterpret_cast<xcb_property_notify_event_t*>(event)->atom == name &&
                reinterpret_cast<xcb_property_notify_event_t*>(event)->state ==
                    XCB_PROPERTY_NEW_VALUE;
            std::free(event);
            if (hit)
                return true;
        }
        if (xcb_connection_has_error(c))
            return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
        poll(&fd, 1, static_cast<int>(left.count()) + 1);
    }
}

} // namespace
#endif

bool barex11display() {
#ifdef VELMORA_X11
    xcb_connection_t* c = qtconnection();
    return c && !managerruns(c);
#else
    return false;
#endif
}

std::optional<QMargins> frameextentsbeforemapping(QWidget* window) {
#ifdef VELMORA_X11
    xcb_connection_t* qt = qtconnection();
    if (!qt || !window)
        return std::nullopt;
    if (!managerruns(qt))
        return QMargins();
    const xcb_atom_t request = atom(qt, "_NET_REQUEST_FRAME_EXTENTS");
    const xcb_atom_t extents = atom(qt, "_NET_FRAME_EXTENTS");
    if (!property32(qt, rootof(qt), atom(qt, "_NET_SUPPORTED"), XCB_ATOM_ATOM).contains(request))
        return std::nullopt;
    xcb_connection_t* c = eventconnection();
    if (!c)
        return std::nullopt;
    const auto id = static_cast<xcb_window_t>(window->winId());
    const uint32_t watch = XCB_EVENT_MASK_PROPERTY_CHANGE;
    if (xcb_request_check(c,
                          xcb_change_window_attributes_checked(c, id, XCB_CW_EVENT_MASK, &watch))) {
        return std::nullopt; // not the display Qt is on
    }
    // Qt has set the window's type and hints by now (the manager's estimate depends on them);
    // a value left from an earlier showing is dropped, so that only the answer counts.
    xcb_delete_property(c, id, extents);
    xcb_client_message_event_t message;
    std::memset(&message, 0, sizeof message);
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = request;
    xcb_send_event(c, 0, rootof(c),
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(c);
    const bool answered = waitforproperty(
        c, id, extents, std::chrono::steady_clock::now() + std::chrono::milliseconds(500));
    const uint32_t none = 0;
    xcb_change_window_attributes(c, id, XCB_CW_EVENT_MASK, &none);
    xcb_flush(c);
    const QList<quint32> v = property32(qt, id, extents, XCB_ATOM_CARDINAL);
    if (!answered || v.size() != 4)
        return std::nullopt;
    // _NET_FRAME_EXTENTS: left, right, top, bottom, in device pixels.
    const qreal ratio = window->devicePixelRatioF();
    const auto scaled = [ratio](quint32 px) { return qRound(px / ratio); };
    return QMargins(scaled(v[0]), scaled(v[2]), scaled(v[1]), scaled(v[3]));
#else
    Q_UNUSED(window);
    return std::nullopt;
#endif
}

// The X11 desktop on Qt's own connection: the window manager followed through Qt's events, and
// the frame it draws, asked for without waiting.
#include "desktop/x11.h"

#include "desktop/guard.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#if defined(VELMORA_HAVE_XCB) && QT_CONFIG(xcb)
#define VELMORA_X11 1
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#endif

namespace desktop::x11 {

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

// Asks the window manager something of a window: a client message of type TYPE about WINDOW,
// with up to five 32-bit data words, sent to the root as EWMH has it.
void askManager(xcb_connection_t* c, xcb_window_t window, xcb_atom_t type,
                std::initializer_list<uint32_t> data = {}) {
    xcb_client_message_event_t message;
    std::memset(&message, 0, sizeof message);
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = type;
    std::copy_n(data.begin(), std::min<std::size_t>(data.size(), 5), message.data.data32);
    xcb_send_event(c, 0, rootof(c),
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(c);
}

// The atoms the layer uses, interned once for the run, all in one round trip.
struct Atoms {
    xcb_atom_t check = XCB_ATOM_NONE;     // _NET_SUPPORTING_WM_CHECK
    xcb_atom_t supported = XCB_ATOM_NONE; // _NET_SUPPORTED
    xcb_atom_t request = XCB_ATOM_NONE;   // _NET_REQUEST_FRAME_EXTENTS
    xcb_atom_t extents = XCB_ATOM_NONE;   // _NET_FRAME_EXTENTS
    xcb_atom_t active = XCB_ATOM_NONE;    // _NET_ACTIVE_WINDOW
    xcb_atom_t state = XCB_ATOM_NONE;     // _NET_WM_STATE
    xcb_atom_t shaded = XCB_ATOM_NONE;    // _NET_WM_STATE_SHADED
    xcb_atom_t motif = XCB_ATOM_NONE;     // _MOTIF_WM_HINTS
};

Atoms internatoms(xcb_connection_t* c) {
    const char* const names[] = {"_NET_SUPPORTING_WM_CHECK",   "_NET_SUPPORTED",
                                 "_NET_REQUEST_FRAME_EXTENTS", "_NET_FRAME_EXTENTS",
                                 "_NET_ACTIVE_WINDOW",         "_NET_WM_STATE",
                                 "_NET_WM_STATE_SHADED",       "_MOTIF_WM_HINTS"};
    constexpr int kCount = sizeof names / sizeof names[0];
    xcb_intern_atom_cookie_t cookies[kCount];
    for (int i = 0; i < kCount; ++i)
        cookies[i] = xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(names[i])), names[i]);
    xcb_atom_t found[kCount];
    for (int i = 0; i < kCount; ++i) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookies[i], nullptr);
        found[i] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
    }
    return Atoms{found[0], found[1], found[2], found[3], found[4], found[5], found[6], found[7]};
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

// Follows the window manager: the root's property changes (Qt selects them on the root for its
// own use) and the destruction of the manager's check window, which the layer selects itself.
class Desktop : public QAbstractNativeEventFilter {
public:
    explicit Desktop(xcb_connection_t* c) : m_c(c), m_root(rootof(c)), m_atoms(internatoms(c)) {
        watchroot();
        m_runs = readmanager();
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    bool runs() const { return m_runs; }
    xcb_connection_t* connection() const { return m_c; }
    const Atoms& names() const { return m_atoms; }
    Notifier& notifier() { return m_notifier; }

    bool offersFrameRequest() {
        if (!m_runs)
            return false;
        if (!m_supportedRead) {
            m_supportedRead = true;
            m_offersRequest =
                property32(m_c, m_root, m_atoms.supported, XCB_ATOM_ATOM).contains(m_atoms.request);
        }
        return m_offersRequest;
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        switch (event->response_type & 0x7f) {
        case XCB_PROPERTY_NOTIFY: {
            const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            if (notify->window == m_root &&
                (notify->atom == m_atoms.check || notify->atom == m_atoms.supported)) {
                if (notify->atom == m_atoms.check && notify->state == XCB_PROPERTY_NEW_VALUE &&
                    m_focused) {
                    // A manager takes the display over while the game holds the focus.
                    m_arriving = true;
                    m_focuslost = false;
                }
                queuerecheck();
            } else if (notify->window == m_root && notify->atom == m_atoms.active) {
                if (m_owed || m_arriving)
                    queuesettle();
            } else if (notify->atom == m_atoms.state && notify->window != m_root) {
                const quintptr window = notify->window;
                QMetaObject::invokeMethod(
                    &m_notifier, [this, window] { m_notifier.netWmStateChanged(window); },
                    Qt::QueuedConnection);
            } else if (notify->atom == m_atoms.extents && notify->state == XCB_PROPERTY_NEW_VALUE) {
                const quintptr window = notify->window;
                // After Qt's own handling, which marks its frame margins for reading anew.
                QMetaObject::invokeMethod(
                    &m_notifier, [this, window] { m_notifier.frameExtentsChanged(window); },
                    Qt::QueuedConnection);
            }
            break;
        }
        case XCB_FOCUS_IN: {
            const auto* focus = reinterpret_cast<const xcb_focus_in_event_t*>(event);
            if (focus->event == m_root) {
                // The focus set to PointerRoot or None while the game did not hold it: an
                // exiting manager may first put the focus on a window of its own, and the game
                // sees only that.
                if (!m_runs && focus->mode == XCB_NOTIFY_MODE_NORMAL &&
                    (focus->detail == XCB_NOTIFY_DETAIL_POINTER_ROOT ||
                     focus->detail == XCB_NOTIFY_DETAIL_NONE))
                    QMetaObject::invokeMethod(
                        &m_notifier, [this] { m_notifier.focusLeftToNowhere(); },
                        Qt::QueuedConnection);
                break;
            }
            if (focus->mode != XCB_NOTIFY_MODE_GRAB && focus->mode != XCB_NOTIFY_MODE_UNGRAB &&
                focus->detail != XCB_NOTIFY_DETAIL_POINTER)
                m_focused = true;
            break;
        }
        case XCB_FOCUS_OUT: {
            const auto* out = reinterpret_cast<const xcb_focus_out_event_t*>(event);
            if (out->event == m_root)
                break; // the root's own, watched for PointerRoot above
            // Into a child of the window, or a keyboard grab: the game keeps the focus.
            if (out->mode != XCB_NOTIFY_MODE_GRAB && out->mode != XCB_NOTIFY_MODE_UNGRAB &&
                out->detail != XCB_NOTIFY_DETAIL_INFERIOR &&
                out->detail != XCB_NOTIFY_DETAIL_POINTER)
                m_focused = false;
            // Out of the game's windows, to another window or to the root (where a manager that
            // reparents a window leaves it): taken, unless the new manager names one of the
            // game's windows active.
            if ((m_owed || m_arriving) && out->mode == XCB_NOTIFY_MODE_NORMAL && !m_focused) {
                m_focuslost = true;
                queuesettle();
            }
            // Without a manager the focus leaves the game only to nowhere: a manager that
            // exits hands it to the pointer's window (PointerRoot) once it has let the windows
            // go, after the game has seen it leave.
            const auto* focus = reinterpret_cast<const xcb_focus_out_event_t*>(event);
            if (!m_runs && focus->mode == XCB_NOTIFY_MODE_NORMAL &&
                (focus->detail == XCB_NOTIFY_DETAIL_POINTER_ROOT ||
                 focus->detail == XCB_NOTIFY_DETAIL_NONE)) {
                QMetaObject::invokeMethod(
                    &m_notifier, [this] { m_notifier.focusLeftToNowhere(); }, Qt::QueuedConnection);
            }
            break;
        }
        case XCB_DESTROY_NOTIFY: {
            const auto* notify = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
            if (notify->window == m_checkwindow && m_checkwindow != XCB_WINDOW_NONE)
                queuerecheck();
            break;
        }
        default:
            break;
        }
        return false; // Qt handles every event as well
    }

private:
    // The layer needs the root's property changes and its focus changes (the focus set to
    // PointerRoot); Qt asks for the first too, and the mask is the connection's own, so whatever
    // Qt selected stays selected.
    void watchroot() {
        xcb_get_window_attributes_reply_t* attributes =
            xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, m_root), nullptr);
        const uint32_t mask = (attributes ? attributes->your_event_mask : 0) |
                              XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_FOCUS_CHANGE;
        std::free(attributes);
        xcb_change_window_attributes(m_c, m_root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_c);
    }

    // EWMH: a manager names a child window of its own on the root, and that window names
    // itself. The check window's destruction is watched: a manager that dies leaves the root's
    // property behind, naming a window that is gone.
    bool readmanager() {
        m_checkwindow = XCB_WINDOW_NONE;
        const QList<quint32> onroot = property32(m_c, m_root, m_atoms.check, XCB_ATOM_WINDOW);
        if (onroot.isEmpty())
            return false;
        const xcb_window_t check = onroot.front();
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        if (xcb_generic_error_t* error = xcb_request_check(
                m_c, xcb_change_window_attributes_checked(m_c, check, XCB_CW_EVENT_MASK, &mask))) {
            std::free(error); // the window is gone already
            return false;
        }
        const QList<quint32> onchild = property32(m_c, check, m_atoms.check, XCB_ATOM_WINDOW);
        if (onchild.isEmpty() || onchild.front() != check)
            return false;
        m_checkwindow = check;
        return true;
    }

    // Several events of one change come together; the manager is read once they are handled.
    void queuerecheck() {
        if (m_recheckqueued)
            return;
        m_recheckqueued = true;
        QMetaObject::invokeMethod(
            &m_notifier,
            [this] {
                runGuarded([this] {
                    m_recheckqueued = false;
                    const xcb_window_t before = m_checkwindow;
                    const bool was = m_runs;
                    m_runs = readmanager();
                    m_supportedRead = false;
                    const bool changed = m_runs != was || m_checkwindow != before;
                    if (changed)
                        m_owed = m_runs && m_arriving;
                    if (!m_owed)
                        m_focuslost = false;
                    m_arriving = false;
                    if (changed)
                        m_notifier.managerChanged(m_runs);
                });
            },
            Qt::QueuedConnection);
    }

    // Queued after the recheck of the same events. A manager that took the display over while
    // the game held the focus has made its choice once it names an active window: one of the
    // game's (it kept the focus there), or another (the focus is taken). Before that, a move of
    // the focus out of the game is taken too (openbox and mutter reparent the window, which
    // leaves the focus on the root, then put it on a window of their own and name none); xfwm4
    // does so before it names its choice, which is then taken again.
    void queuesettle() {
        QMetaObject::invokeMethod(
            &m_notifier,
            [this] {
                runGuarded([this] {
                    if (!m_owed)
                        return;
                    const QList<quint32> active =
                        property32(m_c, m_root, m_atoms.active, XCB_ATOM_WINDOW);
                    const xcb_window_t named = active.isEmpty() ? 0 : active.front();
                    if (named != XCB_WINDOW_NONE) {
                        m_owed = false;
                        m_focuslost = false;
                        if (!ours(named))
                            m_notifier.focusTakenByNewManager();
                    } else if (m_focuslost) {
                        m_focuslost = false;
                        m_notifier.focusTakenByNewManager();
                    }
                });
            },
            Qt::QueuedConnection);
    }

    static bool ours(xcb_window_t window) {
        const QWindowList windows = QGuiApplication::allWindows();
        return std::any_of(windows.cbegin(), windows.cend(), [window](const QWindow* w) {
            return w->handle() && w->winId() == window;
        });
    }

    xcb_connection_t* m_c;
    xcb_window_t m_root;
    Atoms m_atoms;
    Notifier m_notifier;
    xcb_window_t m_checkwindow = XCB_WINDOW_NONE;
    bool m_runs = false;
    bool m_recheckqueued = false;
    bool m_supportedRead = false;
    bool m_offersRequest = false;
    bool m_focused = false;   // one of the game's windows holds the X input focus
    bool m_arriving = false;  // a manager arrives while the game holds the focus
    bool m_owed = false;      // ... and has taken over: its first choice is awaited
    bool m_focuslost = false; // ... and the focus has left the game's windows since
};

// The one follower, made at the first question; none off X11. It lives as long as the
// process: Qt's connection outlives every window.
Desktop* desktop() {
    static Desktop* instance = [] {
        xcb_connection_t* c = qtconnection();
        return c ? new Desktop(c) : nullptr;
    }();
    return instance;
}

} // namespace
#endif

bool available() {
#ifdef VELMORA_X11
    return desktop() != nullptr;
#else
    return false;
#endif
}

bool managerRuns() {
#ifdef VELMORA_X11
    Desktop* d = desktop();
    return d && d->runs();
#else
    return false;
#endif
}

Notifier* notifier() {
#ifdef VELMORA_X11
    Desktop* d = desktop();
    return d ? &d->notifier() : nullptr;
#else
    return nullptr;
#endif
}

#ifdef VELMORA_X11
namespace {
const QString kProbeName = QStringLiteral("desktopFrameProbe");

// The native window the manager is asked about for a window: its own once it exists, otherwise a
// stand-in that is never shown, of the same flags and size limits (so of the same type, Motif
// hints and fixed size as far as the manager's frame depends on them). The window itself is
// not created before it is shown: asking about its frame changes nothing of how and when Qt
// makes it.
QWindow* probefor(QWidget* window) {
    return window->findChild<QWindow*>(kProbeName, Qt::FindDirectChildrenOnly);
}
} // namespace
#endif

bool offersFrameRequest() {
#ifdef VELMORA_X11
    Desktop* d = desktop();
    return d && d->offersFrameRequest();
#else
    return false;
#endif
}

void requestFrameExtents(QWidget* window) {
#ifdef VELMORA_X11
    Desktop* d = desktop();
    if (!d || !window || !d->offersFrameRequest())
        return;
    xcb_window_t id = static_cast<xcb_window_t>(window->internalWinId());
    if (!id) {
        QWindow* probe = probefor(window);
        if (!probe) {
            probe = new QWindow(static_cast<QScreen*>(nullptr));
            probe->setObjectName(kProbeName);
            static_cast<QObject*>(probe)->setParent(window); // lives as long as the window
            probe->setFlags(window->windowFlags());
            // Fixed at the window's present size: a message box takes its own only when shown,
            // and a manager frames a fixed-size window apart (openbox drops the resize handle).
            probe->resize(window->size());
            probe->setMinimumSize(window->size());
            probe->setMaximumSize(window->size());
        }
        id = static_cast<xcb_window_t>(probe->winId());
    }
    askManager(d->connection(), id, d->names().request);
#else
    Q_UNUSED(window);
#endif
}

bool giveInputFocus(QWidget* window) {
#ifdef VELMORA_X11
    Desktop* d = desktop();
    if (!d || !window || !window->internalWinId())
        return false;
    xcb_connection_t* c = d->connection();
    // The current time: a focus that reverted to the root when a box was destroyed carries the
    // server's time of that moment, later than any event the game has seen.
    const xcb_void_cookie_t cookie = xcb_set_input_focus_checked(
        c, XCB_INPUT_FOCUS_PARENT, static_cast<xcb_window_t>(window->internalWinId()),
        XCB_CURRENT_TIME);
    if (xcb_generic_error_t* error = xcb_request_check(c, cookie)) {
        std::free(error); // not viewable (yet, or any more): nothing to give
        return false;
    }
    return true;
#else
    Q_UNUSED(window);
    return false;
#endif
}

bool mapAgain(QWidget* window) {
#ifdef VELMORA_X11
    Desktop* d = desktop();
    if (!d || !window || !window->internalWinId())
        return false;
    xcb_connection_t* c = d->connection();
    const auto id = static_cast<xcb_window_t>(window->internalWinId());
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr);
    const bool unmapped = attributes && attributes->map_state == XCB_MAP_STATE_UNMAPPED;
    std::free(attributes);
    if (!unmapped)
        return false;
    // Only a window handed back to the root: one still in a frame is the manager's to hand back
    // (openbox unmaps each window, takes it out of its frame and maps it again as it exits).
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, id), nullptr);
    const bool atroot = tree && tree->parent == tree->root;
    std::free(tree);
    if (!atroot)
        return false;
    xcb_map_window(c, id);
    xcb_flush(c);
    return true;
#else
    Q_UNUSED(window);
    return false;
#endif
}

void askTitleWithoutButtons(QWidget* window) {
#ifdef VELMORA_X11
    Desktop* d = desktop();
    if (!d || !window || !window->internalWinId())
        return;
    // Motif: flags (functions and decorations given), functions (moving only), decorations
    // (the border and the title, no menu and no buttons). Qt states the functions alone for a
    // title without buttons, and a manager then draws every decoration it has.
    constexpr uint32_t kFunctionsAndDecorations = 1U | 2U;
    constexpr uint32_t kMove = 4U;
    constexpr uint32_t kBorderAndTitle = 2U | 8U;
    const uint32_t hints[5] = {kFunctionsAndDecorations, kMove, kBorderAndTitle, 0, 0};
    const xcb_atom_t name = d->names().motif;
    xcb_change_property(d->connection(), XCB_PROP_MODE_REPLACE,
                        static_cast<xcb_window_t>(window->internalWinId()), name, name, 32, 5,
                        hints);
    xcb_flush(d->connection());
#else
    Q_UNUSED(window);
#endif
}

bool shaded(QWidget* window) {
#ifdef VELMORA_X11
    Desktop* d = desktop();
    if (!d || !window || !window->internalWinId())
        return false;
    return property32(d->connection(), static_cast<xcb_window_t>(window->internalWinId()),
                      d->names().state, XCB_ATOM_ATOM)
        .contains(d->names().shaded);
#else
    Q_UNUSED(window);
    return false;
#endif
}

void unshade(QWidget* window) {
#ifdef VELMORA_X11
    Desktop* d = desktop();
    if (!d || !window || !window->internalWinId() || !d->runs())
        return;
    // _NET_WM_STATE_REMOVE (0) of SHADED, asked by an application (1).
    askManager(d->connection(), static_cast<xcb_window_t>(window->internalWinId()),
               d->names().state, {0, d->names().shaded, 0, 1});
#else
    Q_UNUSED(window);
#endif
}

std::optional<QMargins> frameExtents(QWidget* window) {
#ifdef VELMORA_X11
    Desktop* d = desktop();
    if (!d || !window)
        return std::nullopt;
    const auto read = [d](WId id) {
        return id ? property32(d->connection(), static_cast<xcb_window_t>(id), d->names().extents,
                               XCB_ATOM_CARDINAL)
                  : QList<quint32>();
    };
    QList<quint32> v = read(window->internalWinId());
    if (v.size() != 4) {
        const QWindow* probe = probefor(window);
        if (probe && probe->handle())
            v = read(probe->winId());
    }
    if (v.size() != 4)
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

} // namespace desktop::x11

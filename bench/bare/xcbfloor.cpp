// velmora_xcbfloor: the same bare window written straight to libxcb, the floor under any toolkit.
//
//   velmora_xcbfloor [--cells]
//
// A 507 x 469 window titled "Bare xcb" and a 20 ms tick (a timerfd at fixed deadlines, like
// Qt's precise timer), in one thread: poll, read the timer, drain the X events. With --cells
// each tick also sends two changed 20 x 20 cells with PutImage and flushes them, what a tick
// of the game puts on the screen; no toolkit, no event loop, no backing store.
#include <xcb/xcb.h>

#include <poll.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return a;
}

} // namespace

int main(int argc, char** argv) {
    const bool cells = argc > 1 && std::strcmp(argv[1], "--cells") == 0;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "velmora_xcbfloor: cannot open the display\n");
        return 1;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    const std::uint32_t values[] = {screen->white_pixel, XCB_EVENT_MASK_EXPOSURE |
                                                             XCB_EVENT_MASK_KEY_PRESS |
                                                             XCB_EVENT_MASK_KEY_RELEASE};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 507, 469, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    const char title[] = "Bare xcb";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        sizeof title - 1, title);
    const std::uint32_t pid = static_cast<std::uint32_t>(getpid());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL,
                        32, 1, &pid);
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, window, 0, nullptr);
    xcb_map_window(c, window);
    xcb_flush(c);

    const int timer = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
    itimerspec period{};
    period.it_interval.tv_nsec = 20'000'000;
    period.it_value.tv_nsec = 20'000'000;
    timerfd_settime(timer, 0, &period, nullptr);

    // Two cells of 20 x 20 pixels, 32 bits a pixel as a 24-bit screen takes them.
    std::vector<std::uint32_t> lit(400, 0x00ff00u), dark(400, 0xc0c0c0u);
    int step = 0;
    pollfd fds[] = {{xcb_get_file_descriptor(c), POLLIN, 0}, {timer, POLLIN, 0}};
    for (;;) {
        if (poll(fds, 2, -1) < 0)
            continue;
        while (xcb_generic_event_t* event = xcb_poll_for_event(c))
            std::free(event);
        if (xcb_connection_has_error(c))
            return 0;
        if (!(fds[1].revents & POLLIN))
            continue;
        std::uint64_t expirations = 0;
        if (read(timer, &expirations, sizeof expirations) != sizeof expirations || !cells)
            continue;
        const auto x = [](int k) { return static_cast<std::int16_t>(4 + 20 * (k % 25)); };
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, gc, 20, 20, x(step), 36, 0,
                      screen->root_depth, 1600, reinterpret_cast<const std::uint8_t*>(dark.data()));
        ++step;
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, gc, 20, 20, x(step), 36, 0,
                      screen->root_depth, 1600, reinterpret_cast<const std::uint8_t*>(lit.data()));
        xcb_flush(c);
    }
}

// Starts a program and tells how long it took until the X server mapped its
// first top-level window, watched from outside so that every program, Qt or
// not, is timed the same way.
//
//   tempelo-bench-firstmap [--hold] [--log FILE] [--timeout SECONDS] PROGRAM [ARGUMENT...]
//
// Prints one line: the started process's id, the milliseconds from just
// before the process was forked until the map, the window's id and the
// window's _NET_WM_PID (0 when it has none). Without --hold the program is
// then ended with SIGTERM and waited for; with --hold it is left running.
//
// Any top-level window mapped while the program starts counts as its own, so
// start one program at a time on the display.
#include <xcb/xcb.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

double nowMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "tempelo-bench-firstmap: %s\n", what);
    std::exit(2);
}

std::uint32_t windowPid(xcb_connection_t *connection, xcb_window_t window)
{
    const char name[] = "_NET_WM_PID";
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, sizeof name - 1, name), nullptr);
    if (!atom)
        return 0;
    std::uint32_t pid = 0;
    if (atom->atom != XCB_ATOM_NONE) {
        xcb_get_property_reply_t *property = xcb_get_property_reply(
            connection,
            xcb_get_property(connection, 0, window, atom->atom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        if (property && xcb_get_property_value_length(property) == 4)
            std::memcpy(&pid, xcb_get_property_value(property), 4);
        std::free(property);
    }
    std::free(atom);
    return pid;
}

} // namespace

int main(int argc, char *argv[])
{
    bool hold = false;
    const char *log = "/dev/null";
    int timeoutSeconds = 60;
    int first = 1;
    for (; first < argc && argv[first][0] == '-'; ++first) {
        const std::string option = argv[first];
        if (option == "--hold")
            hold = true;
        else if (option == "--log" && first + 1 < argc)
            log = argv[++first];
        else if (option == "--timeout" && first + 1 < argc)
            timeoutSeconds = std::atoi(argv[++first]);
        else
            fail("usage: tempelo-bench-firstmap [--hold] [--log FILE] [--timeout SECONDS] "
                 "PROGRAM [ARGUMENT...]");
    }
    if (first >= argc)
        fail("no program given");

    // Connect and watch the root window before the program exists, so that
    // no map can be missed and connecting costs the program nothing.
    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection))
        fail("cannot connect to the X display");
    const int fd = xcb_get_file_descriptor(connection);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    const xcb_window_t root = screens.data->root;
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_generic_error_t *error = xcb_request_check(
        connection,
        xcb_change_window_attributes_checked(connection, root, XCB_CW_EVENT_MASK, &mask));
    if (error)
        fail("cannot watch the root window");

    const double start = nowMilliseconds();
    const pid_t child = fork();
    if (child < 0)
        fail("cannot fork");
    if (child == 0) {
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(log, O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (in >= 0)
            dup2(in, 0);
        if (out >= 0) {
            dup2(out, 1);
            dup2(out, 2);
        }
        execvp(argv[first], argv + first);
        std::fprintf(stderr, "tempelo-bench-firstmap: cannot run %s: %s\n", argv[first],
                     std::strerror(errno));
        _exit(127);
    }

    const double deadline = start + timeoutSeconds * 1e3;
    xcb_window_t mapped = XCB_WINDOW_NONE;
    double mappedAt = 0;
    while (mapped == XCB_WINDOW_NONE) {
        while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
                const auto *map = reinterpret_cast<xcb_map_notify_event_t *>(event);
                // Menus and tooltips bypass the window manager; they are not
                // the program's window.
                if (map->event == root && !map->override_redirect && mapped == XCB_WINDOW_NONE) {
                    mappedAt = nowMilliseconds();
                    mapped = map->window;
                }
            }
            std::free(event);
        }
        if (mapped != XCB_WINDOW_NONE)
            break;
        if (xcb_connection_has_error(connection))
            fail("lost the X display");
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child)
            fail("the program ended before it mapped a window");
        const double left = deadline - nowMilliseconds();
        if (left <= 0) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
            fail("no window was mapped in time");
        }
        pollfd wait{fd, POLLIN, 0};
        poll(&wait, 1, left < 100 ? int(left) + 1 : 100);
    }

    std::printf("%d %.3f 0x%x %u\n", int(child), mappedAt - start, unsigned(mapped),
                unsigned(windowPid(connection, mapped)));
    std::fflush(stdout);
    xcb_disconnect(connection);
    if (!hold) {
        kill(child, SIGTERM);
        waitpid(child, nullptr, 0);
    }
    return 0;
}

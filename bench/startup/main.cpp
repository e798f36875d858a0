// Prints: first window: ours X ms, minimal QML window Y ms, ratio R
//
// From the start of a process to the moment the X server maps its first top-level window, seen
// by an X client watching the root window (both programs on the xcb platform), median of 10 runs
// each, Tessaro against a minimal Quick Controls 1 window program. Without DISPLAY it runs on an
// Xvfb of its own.

#include "benchsupport.h"
#include "xvfbdisplay.h"

#include <xcb/xcb.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace tessaro::bench;

namespace {

constexpr int Runs = 10;
constexpr double GiveUpMs = 30000;

// Starts `program`, waits until a window is mapped on the root window, then ends the program.
// Returns the milliseconds from the start, or a negative value when no window came.
double timeToFirstWindow(xcb_connection_t *connection, xcb_window_t root, const std::string &program)
{
    // Drop whatever earlier runs left in the queue.
    while (xcb_generic_event_t *event = xcb_poll_for_event(connection))
        std::free(event);

    const Clock::time_point start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        const int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, STDOUT_FILENO);
        dup2(devNull, STDERR_FILENO);
        execl(program.c_str(), program.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    double elapsed = -1;
    while (millisecondsSince(start) < GiveUpMs) {
        std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(xcb_poll_for_event(
                                                                             connection),
                                                                         &std::free);
        if (!event) {
            usleep(200);
            continue;
        }
        if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
            const auto *map = reinterpret_cast<xcb_map_notify_event_t *>(event.get());
            if (map->event == root) {
                elapsed = millisecondsSince(start);
                break;
            }
        }
    }
    // SIGTERM lets Tessaro shut down, which ends the local service it started.
    kill(pid, SIGTERM);
    const Clock::time_point stop = Clock::now();
    while (waitpid(pid, nullptr, WNOHANG) == 0) {
        if (millisecondsSince(stop) > 10000) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            break;
        }
        usleep(1000);
    }
    return elapsed;
}

std::string programFolder()
{
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return ".";
    std::string self(path, std::size_t(length));
    return self.substr(0, self.rfind('/'));
}

} // namespace

int main()
{
    XvfbDisplay display;
    if (!display.isReady()) {
        std::fprintf(stderr, "no X display and no Xvfb\n");
        return 1;
    }
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "cannot connect to the X server\n");
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);

    const std::string folder = programFolder();
    const std::string ours = folder + "/Tessaro";
    const std::string minimal = folder + "/startup_minimal_window";
    // One unmeasured run each fills the file cache and the QML disk cache.
    timeToFirstWindow(connection, root, ours);
    timeToFirstWindow(connection, root, minimal);

    std::vector<double> oursTimes, minimalTimes;
    for (int run = 0; run < Runs; ++run) {
        const double a = timeToFirstWindow(connection, root, ours);
        const double b = timeToFirstWindow(connection, root, minimal);
        if (a < 0 || b < 0) {
            std::fprintf(stderr, "a program showed no window\n");
            xcb_disconnect(connection);
            return 1;
        }
        oursTimes.push_back(a);
        minimalTimes.push_back(b);
    }
    xcb_disconnect(connection);
    printComparison("first window", "minimal QML window", oursTimes, minimalTimes);
    return 0;
}

// The terminal window's size, and the smallest it has been since the program last looked.
#include "platform/posix/window_size.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <limits>

namespace platform {
namespace {

constexpr int NONE = std::numeric_limits<int>::max();

// Written by the signal thread, taken by the program's thread.
struct WindowChanges {
    std::atomic<bool> reported{false};
    std::atomic<int> columns{NONE};
    std::atomic<int> rows{NONE};
};

WindowChanges changes;

void lower(std::atomic<int>& value, int to) {
    int now = value.load();
    while (to < now && !value.compare_exchange_weak(now, to)) {
    }
}

}  // namespace

bool readWindowSize(WindowSize& size) {
    winsize window{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &window) != 0 || window.ws_col == 0 || window.ws_row == 0) return false;
    size = {window.ws_col, window.ws_row};
    return true;
}

void noteWindowChange() {
    WindowSize size;
    if (!readWindowSize(size)) return;
    lower(changes.columns, size.columns);
    lower(changes.rows, size.rows);
    changes.reported = true;
}

// A change noted while this runs may leave `reported` set with nothing to take; that take finds
// no size and reports no change.
bool takeSmallestWindow(WindowSize& size) {
    if (!changes.reported.exchange(false)) return false;
    size = {changes.columns.exchange(NONE), changes.rows.exchange(NONE)};
    return size.columns != NONE && size.rows != NONE;
}

}  // namespace platform

#include "platform/posix/terminal_modes.h"

#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <string_view>

namespace platform {
namespace {

constexpr std::string_view kShowCursor = "\x1b[?25h";

static_assert(std::atomic<bool>::is_always_lock_free, "flags read inside signal handlers");

struct TerminalModes {
    termios original{};
    termios raw{};
    std::atomic<bool> originalSaved{false};
    std::atomic<bool> rawWanted{false};  // raw mode is on, and comes back after a suspension
    std::atomic<bool> cursorHidden{false};
    std::atomic<bool> redrawRequested{false};
};

TerminalModes modes;

}  // namespace

bool enterRawMode(bool processed) {
    if (!modes.originalSaved) {
        if (tcgetattr(STDIN_FILENO, &modes.original) != 0) return false;
        modes.originalSaved = true;
    }
    termios raw = modes.original;
    raw.c_iflag &= ~(IXON | ICRNL | INLCR | IGNCR | ISTRIP | INPCK);
    raw.c_lflag &= ~(ICANON | ECHO | IEXTEN | ISIG);
    if (processed) raw.c_lflag |= ISIG;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    modes.raw = raw;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) return false;
    modes.rawWanted = true;
    return true;
}

// Only in the foreground: a background job that changed the tty would stop.
void reenterRawMode() {
    if (modes.rawWanted && tcgetpgrp(STDIN_FILENO) == getpgrp()) tcsetattr(STDIN_FILENO, TCSANOW, &modes.raw);
}

void restoreTerminal() {
    if (modes.cursorHidden) {
        const ssize_t written = ::write(STDOUT_FILENO, kShowCursor.data(), kShowCursor.size());
        (void)written;
    }
    if (modes.originalSaved) tcsetattr(STDIN_FILENO, TCSANOW, &modes.original);
}

void noteCursorHidden(bool hidden) { modes.cursorHidden = hidden; }

void requestRedraw() { modes.redrawRequested = true; }

bool takeRedrawRequest() { return modes.redrawRequested.exchange(false); }

}  // namespace platform

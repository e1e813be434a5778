// The terminal's modes: changed at start, and put back at every ending.
#include "platform/posix/terminal_modes.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <string_view>

#include "platform/terminal/sequences.h"

namespace platform {
namespace {

// How long the restore waits for a terminal that takes none of its bytes.
constexpr int RESTORE_WAIT_MS = 1000;
constexpr int UNKNOWN_ROW = -1;

static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "read inside signal handlers");

struct TerminalModes {
    termios original{};
    termios raw{};
    std::atomic<bool> originalSaved{false};
    std::atomic<bool> rawWanted{false};  // raw mode is on while the terminal is held
    std::atomic<bool> held{true};
    std::atomic<bool> suspended{false};
    std::atomic<bool> cursorHidden{false};
    std::atomic<int> rowBelowText{UNKNOWN_ROW};  // unknown until the screen has drawn
    std::atomic<bool> lineOpen{false};
    std::atomic<bool> redrawRequested{false};
};

TerminalModes modes;

// Another job has the terminal. A terminal that is gone answers neither way and does not count,
// so that the program goes on to learn of its end from its reads.
bool inBackground(int fd) {
    const pid_t group = tcgetpgrp(fd);
    return group != -1 && group != getpgrp();
}

// A few bytes of control sequences, put together without allocating (inside signal handlers).
struct Sequence {
    std::array<char, 48> bytes{};
    size_t size = 0;

    void append(std::string_view text) {
        for (const char c : text) {
            if (size < bytes.size()) bytes[size++] = c;
        }
    }
};

// Resetting the scroll region homes the cursor; from the last row in use a line feed then
// reaches the fresh line, scrolling the screen when that row is the bottom one.
Sequence restoreSequence() {
    Sequence sequence;
    const int row = modes.rowBelowText;
    if (row != UNKNOWN_ROW) {
        sequence.append(sequences::DECSTBM_RESET);
        if (row > 0) {
            sequences::appendCup(sequence, row, 1);
            sequence.append(sequences::CR_LF);
        }
    } else if (modes.lineOpen) {
        sequence.append(sequences::CR_LF);
    }
    if (modes.cursorHidden) sequence.append(sequences::DECTCEM_SHOW);
    return sequence;
}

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
    // A program suspended meanwhile enters raw mode when it regains the terminal.
    if (modes.held && tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) return false;
    modes.rawWanted = true;
    return true;
}

bool terminalHeld() { return modes.held; }

// In the background the terminal is another job's: touching it would stop the program.
void restoreTerminal() {
    if (!modes.held.exchange(false)) return;
    if (!inBackground(STDOUT_FILENO)) {
        const Sequence sequence = restoreSequence();
        writeWithin(STDOUT_FILENO, sequence.bytes.data(), sequence.size, RESTORE_WAIT_MS);
    }
    if (modes.originalSaved && !inBackground(STDIN_FILENO)) tcsetattr(STDIN_FILENO, TCSANOW, &modes.original);
}

void suspendTerminal() {
    restoreTerminal();
    modes.suspended = true;
}

// Also after a stop the program did not ask for (SIGSTOP): the shell may have taken the
// terminal meanwhile and set its own modes, so it is taken afresh.
void resumeTerminal() {
    modes.suspended = false;
    modes.held = false;
    regainTerminal();
}

bool regainTerminal() {
    if (modes.held) return true;
    if (modes.suspended || inBackground(STDIN_FILENO) || inBackground(STDOUT_FILENO)) return false;
    if (modes.rawWanted) tcsetattr(STDIN_FILENO, TCSANOW, &modes.raw);
    modes.redrawRequested = true;
    modes.held = true;
    return true;
}

bool lineFeedReturnsCarriage() {
    termios settings{};
    return tcgetattr(STDOUT_FILENO, &settings) == 0 && (settings.c_oflag & OPOST) != 0 &&
           (settings.c_oflag & ONLCR) != 0;
}

void noteCursorHidden(bool hidden) { modes.cursorHidden = hidden; }

void noteRowBelowText(int row) { modes.rowBelowText = row; }

void noteLineOpen(bool open) { modes.lineOpen = open; }

bool takeRedrawRequest() { return modes.redrawRequested.exchange(false); }

void writeWithin(int fd, const void* bytes, size_t count, int timeoutMs) {
    const auto* next = static_cast<const char*>(bytes);
    while (count > 0) {
        pollfd target{fd, POLLOUT, 0};
        const int ready = poll(&target, 1, timeoutMs);
        if (ready < 0 && errno == EINTR) continue;
        if (ready != 1 || (target.revents & POLLOUT) == 0) return;
        // No more than a pipe takes in one piece, so that a write poll allows cannot block.
        const ssize_t n = ::write(fd, next, std::min<size_t>(count, PIPE_BUF));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        next += n;
        count -= static_cast<size_t>(n);
    }
}

}  // namespace platform

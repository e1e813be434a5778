// The terminal's keyboard: the bytes read as they come, decoded into key-down and key-up records.
#include "platform/posix/terminal_keyboard.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/posix/signals.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

// How long a lone ESC waits for the rest of a sequence before it counts as the Esc key: briefly,
// as the key is meant at once.
constexpr auto ESCAPE_TIMEOUT = std::chrono::milliseconds(30);
// How long the rest of a sequence, a character or a string's end may take once begun before what
// came counts as keys of its own: longer than a slow link holds back part of what the terminal
// sent at once (over ssh a TCP segment may wait for the acknowledgement of the one before, which
// a peer may delay by up to 200 ms), yet short enough that a key pressed alone (Alt+[) does not
// feel late.
constexpr auto SLOW_LINK_TIMEOUT = std::chrono::milliseconds(300);

// Reads what the terminal has sent, without waiting, and decodes it: read only when the last wait
// found some, so that no look for keys costs a system call of its own. False when there was
// nothing.
bool decodeAvailable(TerminalKeyboard& keyboard, std::vector<KeyEvent>& keys) {
    if (keyboard.inputEnded || !keyboard.inputReady) return false;
    keyboard.inputReady = false;
    auto& bytes = keyboard.readBuffer;
    ssize_t n = 0;
    do {
        n = ::read(STDIN_FILENO, bytes.data(), bytes.size());
    } while (n < 0 && errno == EINTR);
    if (n == 0 || (n < 0 && errno != EAGAIN)) {
        // The terminal is gone (its other side closed) but no SIGHUP came: it is a hang-up all
        // the same, or the program would wait for keys that can never arrive.
        keyboard.inputEnded = true;
        reportHangUp();
    }
    if (n <= 0) return false;
    decodeTerminalInput(keyboard.decoder, {bytes.data(), static_cast<size_t>(n)}, keys);
    return true;
}

Clock::time_point flushDeadline(const TerminalKeyboard& keyboard) {
    const bool escapes = awaitingAfterEscapesOnly(keyboard.decoder);
    return keyboard.pendingSince + (escapes ? ESCAPE_TIMEOUT : SLOW_LINK_TIMEOUT);
}

}  // namespace

void refillRecords(TerminalKeyboard& keyboard) {
    std::vector<KeyEvent> keys;
    const bool decoded = decodeAvailable(keyboard, keys);
    const Clock::time_point now = Clock::now();
    if (decoded) {
        keyboard.pendingSince = now;
    } else if (awaitingMoreInput(keyboard.decoder) && now >= flushDeadline(keyboard)) {
        flushTerminalInput(keyboard.decoder, keys);
    }
    for (KeyEvent key : keys) {
        keyboard.records.push_back({InputKind::Key, key});
        key.keyDown = false;
        keyboard.records.push_back({InputKind::Key, key});
    }
}

int waitLimit(const TerminalKeyboard& keyboard, int timeoutMs) {
    if (!awaitingMoreInput(keyboard.decoder)) return timeoutMs;
    const auto untilDeadline = std::chrono::ceil<std::chrono::milliseconds>(flushDeadline(keyboard) - Clock::now());
    const int limit = static_cast<int>(std::max<int64_t>(untilDeadline.count(), 0));
    return timeoutMs < 0 ? limit : std::min(timeoutMs, limit);
}

}  // namespace platform

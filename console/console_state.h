// The console subsystem's process-wide state, in one place so that tests can start afresh.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

#include "console/text.h"
#include "platform/platform.h"

// Who writes what: console set-up (console_setup) writes `noConsole` once and `geometry` at each
// reading, which the screen writer asks for after every write; the screen writer (screen) alone
// writes the text view, the owed line feed and the run.
struct OutputState {
    bool noConsole = true;  // set-up found no console: every output takes the plain-byte path
    // The screen in console-buffer cells: left is always 0, right the buffer width - 1, top and
    // bottom the window's rows. left == right or top == bottom means there is no console.
    platform::Rect geometry;
    // The text view, in 1-based screen rows, fixed at its first use.
    bool viewFixed = false;
    int viewTop = 1;
    int viewBottom = 25;
    // The last write filled the view's bottom-right cell; its line feed is still owed (a deferred
    // wrap).
    bool pendingWrap = false;
    // Printable bytes of the write in progress, as cells; empty between writes. Its memory is kept
    // for the next write.
    std::vector<platform::Cell> run;
};

// Carries one answer from beginInput to inputString.
struct InputContext {
    bool stream = false;  // true: fields come from standard input; false: from `line`
    Text line;            // the last line typed at the console
    uint32_t readPos = 0;
    // false when the last field found redirected input at its end before a byte of its own
    bool fieldGiven = true;
};

// Bytes given back to the standard input stream; the one given back last comes out first.
struct PutBackArea {
    std::array<uint8_t, 4> bytes{};
    int count = 0;
    // The last field ended with a CR: an LF that comes next from the stream belongs to it.
    bool lineFeedOwed = false;
};

constexpr int KEY_BUFFER_SLOTS = 512;

// Keys waiting to be taken. The control handler appends from its own thread, so every access to
// the ring holds `lock`.
struct KeyBuffer {
    std::array<KeyCode, KEY_BUFFER_SLOTS> codes{};
    uint32_t readIndex = 0;
    uint32_t writeIndex = 0;
    std::mutex lock;
};

struct KeyboardState {
    KeyBuffer buffer;
    int32_t altNumpadValue = 0;  // the decimal number typed on the keypad while Alt is held
};

struct ConsoleState {
    OutputState output;
    InputContext input;
    PutBackArea putBack;
    KeyboardState keyboard;
};

ConsoleState& consoleState();
// Drops all console state, as at process start.
void resetConsoleState();

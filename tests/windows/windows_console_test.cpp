// WindowsPlatform on a real console, and the in-memory console measured against it: one script of
// calls run through both must leave the same cells, cursor and window. The keyboard records and
// the control events go through the real console input too.
//
// It needs a console. Under Wine a program has one only with a terminal, so the test runs in a
// tmux pane (run_in_console.py); without a console it skips.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "console/console_state.h"
#include "console/print.h"
#include "console/screen.h"
#include "platform/testing/memory_console.h"
#include "platform/windows/control_events.h"
#include "platform/windows/windows_platform.h"
#include "random/random.h"

namespace {

using platform::Cell;
using platform::Coord;
using platform::CursorInfo;
using platform::Platform;
using platform::Rect;

constexpr int WIDTH = 30;
constexpr int HEIGHT = 40;
constexpr int WINDOW_ROWS = 10;

// What a console shows: every cell, the cursor and the window.
struct ConsoleImage {
    std::vector<Cell> cells;
    Coord cursor;
    CursorInfo cursorInfo;
    Rect window;
};

std::string describe(const ConsoleImage& image) {
    std::string text = "cursor " + std::to_string(image.cursor.x) + "," + std::to_string(image.cursor.y) +
                       (image.cursorInfo.visible ? " shown " : " hidden ") + std::to_string(image.cursorInfo.size) +
                       ", window rows " + std::to_string(image.window.top) + "-" + std::to_string(image.window.bottom) +
                       " columns " + std::to_string(image.window.left) + "-" + std::to_string(image.window.right) +
                       "\n";
    for (int y = 0; y < HEIGHT; ++y) {
        std::string chars;
        std::string attributes;
        for (int x = 0; x < WIDTH; ++x) {
            const Cell cell = image.cells[static_cast<size_t>(y) * WIDTH + x];
            chars += cell.ch >= 32 && cell.ch < 127 ? static_cast<char>(cell.ch) : '?';
            attributes += "0123456789abcdef"[cell.attribute & 0xF];
        }
        text += chars;
        text += " | ";
        text += attributes;
        text += "\n";
    }
    return text;
}

ConsoleImage imageOf(platform::MemoryConsole& console) {
    ConsoleImage image;
    for (int y = 0; y < HEIGHT; ++y) {
        for (int x = 0; x < WIDTH; ++x) image.cells.push_back(console.cellAt(x, y));
    }
    image.cursor = console.cursor();
    console.getCursorInfo(image.cursorInfo);
    image.window = console.window();
    return image;
}

ConsoleImage imageOf(HANDLE buffer) {
    ConsoleImage image;
    std::vector<CHAR_INFO> cells(static_cast<size_t>(WIDTH * HEIGHT));
    SMALL_RECT all{0, 0, WIDTH - 1, HEIGHT - 1};
    EXPECT_NE(ReadConsoleOutputA(buffer, cells.data(), COORD{WIDTH, HEIGHT}, COORD{0, 0}, &all), 0);
    for (const CHAR_INFO& cell : cells) {
        image.cells.push_back({static_cast<uint8_t>(cell.Char.AsciiChar), cell.Attributes});
    }
    CONSOLE_SCREEN_BUFFER_INFO info{};
    EXPECT_NE(GetConsoleScreenBufferInfo(buffer, &info), 0);
    image.cursor = {info.dwCursorPosition.X, info.dwCursorPosition.Y};
    image.window = {info.srWindow.Left, info.srWindow.Top, info.srWindow.Right, info.srWindow.Bottom};
    CONSOLE_CURSOR_INFO cursor{};
    EXPECT_NE(GetConsoleCursorInfo(buffer, &cursor), 0);
    image.cursorInfo = {cursor.dwSize, cursor.bVisible != 0};
    return image;
}

std::vector<Cell> cellsOf(const std::string& text, uint16_t attribute) {
    std::vector<Cell> cells;
    for (const char ch : text) cells.push_back({static_cast<uint8_t>(ch), attribute});
    return cells;
}

bool write(Platform& console, const std::string& text, Coord at, uint16_t attribute = platform::DEFAULT_ATTRIBUTE) {
    const std::vector<Cell> cells = cellsOf(text, attribute);
    return console.writeCells(cells.data(), static_cast<int16_t>(cells.size()), at);
}

// A new screen buffer of WIDTH x HEIGHT with a window of WINDOW_ROWS at its top, shown and made
// standard output, so that a WindowsPlatform made afterwards draws on it.
class ScreenBuffer {
public:
    ScreenBuffer()
        : saved_(GetStdHandle(STD_OUTPUT_HANDLE)),
          buffer_(CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                            CONSOLE_TEXTMODE_BUFFER, nullptr)) {
        if (buffer_ == INVALID_HANDLE_VALUE) return;
        // The window must fit the buffer at every step: it shrinks before the buffer does.
        const SMALL_RECT window{0, 0, WIDTH - 1, WINDOW_ROWS - 1};
        ready_ = SetConsoleWindowInfo(buffer_, TRUE, &window) != 0 &&
                 SetConsoleScreenBufferSize(buffer_, COORD{WIDTH, HEIGHT}) != 0 &&
                 SetConsoleActiveScreenBuffer(buffer_) != 0 && SetStdHandle(STD_OUTPUT_HANDLE, buffer_) != 0;
    }
    ~ScreenBuffer() {
        SetStdHandle(STD_OUTPUT_HANDLE, saved_);
        if (saved_ != INVALID_HANDLE_VALUE) SetConsoleActiveScreenBuffer(saved_);
        if (buffer_ != INVALID_HANDLE_VALUE) CloseHandle(buffer_);
    }
    ScreenBuffer(const ScreenBuffer&) = delete;
    ScreenBuffer& operator=(const ScreenBuffer&) = delete;

    bool ready() const { return ready_; }
    HANDLE handle() const { return buffer_; }

private:
    HANDLE saved_;
    HANDLE buffer_;
    bool ready_ = false;
};

struct Step {
    const char* name;
    std::function<void(Platform&)> run;
};

Cell blank(char ch, uint16_t attribute) { return {static_cast<uint8_t>(ch), attribute}; }

// Each kind of call the screen writer and the line editor make, with the edges they meet: rows
// outside the window, wrapping fills, scrolls that clip, and a cursor placed off the window.
const std::vector<Step> SCRIPT = {
    {"cells in the window",
     [](Platform& c) {
         write(c, "Name the capital of Peru", {0, 0});
     }},
    {"cells across the window's bottom row",
     [](Platform& c) {
         write(c, "0123456789abcdefghijklmnopqrst", {0, WINDOW_ROWS - 1}, 0x1e);
     }},
    {"cells below the window, up to the right edge",
     [](Platform& c) {
         write(c, "below", {WIDTH - 5, 20}, 0x2f);
     }},
    {"characters filled across rows",
     [](Platform& c) {
         c.fillCharacters('x', 45, {20, 2});
     }},
    {"attributes filled across rows",
     [](Platform& c) {
         c.fillAttributes(0x4e, 10, {25, 3});
     }},
    {"a fill cut at the buffer's end",
     [](Platform& c) {
         c.fillCharacters('y', 100, {10, HEIGHT - 2});
     }},
    {"the window's rows up by one",
     [](Platform& c) {
         c.scrollBuffer({0, 1, WIDTH - 1, WINDOW_ROWS - 1}, {0, 0}, blank('.', 7));
     }},
    {"rows of the window copied below it",
     [](Platform& c) {
         c.scrollBuffer({0, 0, WIDTH - 1, 4}, {0, 15}, blank(' ', 0x17));
     }},
    {"rows from below brought into the window",
     [](Platform& c) {
         c.scrollBuffer({0, 15, WIDTH - 1, 24}, {0, 3}, blank('-', 0x4f));
     }},
    {"a block moved onto itself",
     [](Platform& c) {
         c.scrollBuffer({5, 0, 14, 4}, {10, 1}, blank('*', 7));
     }},
    {"a scroll cut at the buffer's bottom",
     [](Platform& c) {
         c.scrollBuffer({0, 0, WIDTH - 1, WINDOW_ROWS - 1}, {0, HEIGHT - 5}, blank('+', 7));
     }},
    {"the whole buffer up by three",
     [](Platform& c) {
         c.scrollBuffer({0, 3, WIDTH - 1, HEIGHT - 1}, {0, 0}, blank(' ', 7));
     }},
    {"the window moved down the buffer",
     [](Platform& c) {
         c.setWindow({0, 20, WIDTH - 1, 29});
     }},
    {"a window past the buffer's end, refused",
     [](Platform& c) {
         c.setWindow({0, 35, WIDTH - 1, 44});
     }},
    {"the cursor in the window",
     [](Platform& c) {
         c.setCursorPosition({7, 25});
     }},
    {"the cursor below the window",
     [](Platform& c) {
         c.setCursorPosition({3, 33});
     }},
    {"the cursor above the window",
     [](Platform& c) {
         c.setCursorPosition({0, 2});
     }},
    {"the cursor outside the buffer, refused",
     [](Platform& c) {
         c.setCursorPosition({WIDTH, 5});
         c.setCursorPosition({0, HEIGHT});
     }},
    {"the cursor hidden and larger",
     [](Platform& c) {
         c.setCursorInfo({50, false});
     }},
    {"the window back at the top",
     [](Platform& c) {
         c.setWindow({0, 0, WIDTH - 1, WINDOW_ROWS - 1});
     }},
    {"the cursor shown",
     [](Platform& c) {
         c.setCursorInfo({25, true});
     }},
};

TEST(ConsoleModel, EachCallLeavesWhatARealConsoleLeaves) {
    ScreenBuffer real;
    if (!real.ready()) GTEST_SKIP() << "no console to test against";
    platform::WindowsPlatform windows;
    platform::MemoryConsole model(WIDTH, HEIGHT, WINDOW_ROWS);
    ASSERT_EQ(describe(imageOf(model)), describe(imageOf(real.handle()))) << "a new buffer";
    for (const Step& step : SCRIPT) {
        step.run(windows);
        step.run(model);
        ASSERT_EQ(describe(imageOf(model)), describe(imageOf(real.handle()))) << "after " << step.name;
    }
}

// The screen writer itself on both: a round's output with wraps, tabs and back-spaces, the window
// sliding down the taller buffer and then the buffer scrolling, and output after the window lost
// rows, where the console moves the window to show the cursor.
struct Drawing {
    const char* name;
    std::function<void(Platform&)> run;
};

void print(const std::string& bytes) {
    consoleWrite(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size()), 0);
}

std::string lines(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) text += "line " + std::to_string(i) + "\r\n";
    return text;
}

const std::vector<Drawing> DRAWINGS = {
    {"the screen cleared", [](Platform&) { clearScreen(CLEAR_DEFAULT); }},
    {"a question and an answer", [](Platform&) { print(" 1 of 12\r\nName the capital of Peru\r\n? Lima\r\n"); }},
    {"a line wrapped over three rows", [](Platform&) { print(std::string(70, 'w') + "\r\n"); }},
    {"tabs and back-spaces", [](Platform&) { print("a\tb\t\bc\r\n\tx\by"); }},
    {"the window slid down the buffer", [](Platform&) { print(lines(12)); }},
    {"the buffer scrolled", [](Platform&) { print(lines(40)); }},
    {"the cursor placed and hidden", [](Platform&) { placeCursor(3, 5, 0); }},
    {"the window lost rows",
     [](Platform& c) {
         platform::ScreenBufferInfo info;
         c.getScreenBufferInfo(info);
         c.setWindow({0, info.window.top, WIDTH - 1, static_cast<int16_t>(info.window.top + 5)});
     }},
    {"output below the shorter window", [](Platform&) { print(lines(6) + "last"); }},
    {"the screen cleared again", [](Platform&) { clearScreen(CLEAR_DEFAULT); }},
};

std::vector<std::string> drawOn(Platform& console, const std::function<ConsoleImage()>& image) {
    resetConsoleState();
    platform::setPlatform(&console);
    std::vector<std::string> images;
    for (const Drawing& drawing : DRAWINGS) {
        drawing.run(console);
        images.push_back(describe(image()));
    }
    return images;
}

TEST(ConsoleModel, TheScreenWriterDrawsTheSameOnBoth) {
    ScreenBuffer real;
    if (!real.ready()) GTEST_SKIP() << "no console to test against";
    platform::WindowsPlatform windows;
    platform::MemoryConsole model(WIDTH, HEIGHT, WINDOW_ROWS);
    const std::vector<std::string> drawn = drawOn(windows, [&] { return imageOf(real.handle()); });
    const std::vector<std::string> expected = drawOn(model, [&] { return imageOf(model); });
    for (size_t i = 0; i < DRAWINGS.size(); ++i) ASSERT_EQ(expected[i], drawn[i]) << "after " << DRAWINGS[i].name;
}

// --- the keyboard ---

HANDLE consoleInput() { return GetStdHandle(STD_INPUT_HANDLE); }

bool consoleAttached() {
    DWORD mode = 0;
    return GetConsoleMode(consoleInput(), &mode) != 0;
}

INPUT_RECORD keyRecord(bool down, WORD virtualKey, WORD scanCode, uint8_t ch, DWORD state) {
    INPUT_RECORD record{};
    record.EventType = KEY_EVENT;
    record.Event.KeyEvent.bKeyDown = down ? TRUE : FALSE;
    record.Event.KeyEvent.wRepeatCount = 1;
    record.Event.KeyEvent.wVirtualKeyCode = virtualKey;
    record.Event.KeyEvent.wVirtualScanCode = scanCode;
    record.Event.KeyEvent.uChar.AsciiChar = static_cast<CHAR>(ch);
    record.Event.KeyEvent.dwControlKeyState = state;
    return record;
}

INPUT_RECORD otherRecord(WORD type) {
    INPUT_RECORD record{};
    record.EventType = type;
    return record;
}

TEST(WindowsKeyboard, RecordsArriveAsTheConsoleQueuedThem) {
    if (!consoleAttached()) GTEST_SKIP() << "no console input";
    const std::vector<INPUT_RECORD> queued = {
        keyRecord(true, 'A', 0x1E, 'a', LEFT_CTRL_PRESSED | NUMLOCK_ON),
        keyRecord(false, 'A', 0x1E, 'a', 0),
        keyRecord(true, VK_UP, 0x48, 0, ENHANCED_KEY | RIGHT_ALT_PRESSED),
        keyRecord(true, VK_OEM_7, 0x28, 0x84, SHIFT_PRESSED),  // a byte above 127: the code page's own
        otherRecord(MOUSE_EVENT),
        otherRecord(FOCUS_EVENT),
        otherRecord(WINDOW_BUFFER_SIZE_EVENT),
        otherRecord(MENU_EVENT),
    };
    const std::vector<platform::InputKind> kinds = {
        platform::InputKind::Key,        platform::InputKind::Key,   platform::InputKind::Key,
        platform::InputKind::Key,        platform::InputKind::Mouse, platform::InputKind::Focus,
        platform::InputKind::BufferSize, platform::InputKind::Menu,
    };
    platform::WindowsPlatform windows;
    FlushConsoleInputBuffer(consoleInput());
    DWORD written = 0;
    ASSERT_NE(WriteConsoleInputA(consoleInput(), queued.data(), static_cast<DWORD>(queued.size()), &written), 0);
    ASSERT_EQ(written, queued.size());
    windows.waitForInput(-1);  // returns at once: records are pending
    for (size_t i = 0; i < queued.size(); ++i) {
        SCOPED_TRACE("record " + std::to_string(i));
        platform::InputRecord record;
        ASSERT_EQ(windows.readInput(record), 1);
        EXPECT_EQ(record.kind, kinds[i]);
        if (record.kind != platform::InputKind::Key) continue;
        const KEY_EVENT_RECORD& key = queued[i].Event.KeyEvent;
        EXPECT_EQ(record.key.keyDown, key.bKeyDown != 0);
        EXPECT_EQ(record.key.repeatCount, key.wRepeatCount);
        EXPECT_EQ(record.key.virtualKey, key.wVirtualKeyCode);
        EXPECT_EQ(record.key.scanCode, key.wVirtualScanCode);
        EXPECT_EQ(record.key.character, static_cast<uint8_t>(key.uChar.AsciiChar));
        EXPECT_EQ(record.key.controlState, key.dwControlKeyState);
    }
    platform::InputRecord none;
    EXPECT_EQ(windows.peekInput(none), 0);
    EXPECT_EQ(windows.readInput(none), 0);  // and does not wait
}

TEST(WindowsKeyboard, AWaitEndsAtItsLimitWithNothingPending) {
    if (!consoleAttached()) GTEST_SKIP() << "no console input";
    platform::WindowsPlatform windows;
    FlushConsoleInputBuffer(consoleInput());
    const ULONGLONG start = GetTickCount64();
    windows.waitForInput(200);
    EXPECT_GE(GetTickCount64() - start, 150U);
}

// --- control events and the input mode ---

bool takeEvent(uint32_t) { return true; }
bool declineEvent(uint32_t) { return false; }

struct ControlCase {
    const char* name;
    DWORD event;
    platform::ControlHandler handler;
    bool modeRestored;  // the event ends the process
};

// Each event runs the routine the console runs; it is called here directly, so that no ending
// really happens. A close, log-off or shut-down ends the process even when the handler takes it.
const std::vector<ControlCase> CONTROL_CASES = {
    {"Ctrl+C declined", CTRL_C_EVENT, declineEvent, true},
    {"Ctrl+C taken", CTRL_C_EVENT, takeEvent, false},
    {"Ctrl+Break declined", CTRL_BREAK_EVENT, declineEvent, true},
    {"close taken", CTRL_CLOSE_EVENT, takeEvent, true},
    {"log-off taken", CTRL_LOGOFF_EVENT, takeEvent, true},
    {"shut-down taken", CTRL_SHUTDOWN_EVENT, takeEvent, true},
    {"close with no handler", CTRL_CLOSE_EVENT, nullptr, true},
};

TEST(WindowsControlEvents, EveryEndingPutsTheInputModeBackAndWakesTheWait) {
    if (!consoleAttached()) GTEST_SKIP() << "no console input";
    platform::WindowsPlatform windows;
    uint32_t found = 0;
    ASSERT_TRUE(windows.getConsoleMode(platform::StdStream::Input, found));
    const uint32_t changed = ENABLE_PROCESSED_INPUT;
    ASSERT_NE(found, changed);
    for (const ControlCase& c : CONTROL_CASES) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(windows.setConsoleMode(platform::StdStream::Input, changed));
        if (c.handler != nullptr) windows.setControlHandler(c.handler, true);
        ResetEvent(platform::controlEventSignal());
        EXPECT_EQ(platform::onControlEvent(c.event) != 0, c.handler == takeEvent);
        uint32_t now = 0;
        windows.getConsoleMode(platform::StdStream::Input, now);
        EXPECT_EQ(now, c.modeRestored ? found : changed);
        EXPECT_EQ(WaitForSingleObject(platform::controlEventSignal(), 0), WAIT_OBJECT_0);
        if (c.handler != nullptr) windows.setControlHandler(c.handler, false);
    }
    platform::restoreInputMode();
}

TEST(WindowsControlEvents, AControlEventEndsAWaitWithNoLimit) {
    platform::WindowsPlatform windows;
    windows.setControlHandler(takeEvent, true);
    if (consoleAttached()) FlushConsoleInputBuffer(consoleInput());
    ResetEvent(platform::controlEventSignal());
    const ULONGLONG start = GetTickCount64();
    std::thread closer([] {
        Sleep(200);
        platform::onControlEvent(CTRL_CLOSE_EVENT);
    });
    windows.waitForInput(-1);
    EXPECT_GE(GetTickCount64() - start, 150U);  // it waited for the event
    closer.join();
    windows.setControlHandler(takeEvent, false);
}

// --- the timer ---

TEST(WindowsTimer, TheSeedTimerCountsSeconds) {
    platform::WindowsPlatform windows;
    platform::setPlatform(&windows);
    resetRandomState();
    const double before = timerSeconds();
    Sleep(300);
    const double elapsed = timerSeconds() - before;
    EXPECT_GT(elapsed, 0.25);
    EXPECT_LT(elapsed, 5.0);
}

}  // namespace

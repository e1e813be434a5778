// WindowsPlatform on a real console, and the in-memory console measured against it: one script of
// calls run through both must leave the same cells, cursor and window. What the Windows platform
// does beyond the calls (the window kept where the program left it, the text kept above a cleared
// screen, the console given back at an ending, messages in the console's characters) is tested on
// the real console alone. The keyboard records and the control events go through the real console
// input too.
//
// It needs a console. Under Wine a program has one only with a terminal, so the test runs in a
// tmux pane (run_in_console.py). Without a console it skips, or fails where one is required
// (CAPITAL_QUIZ_CONSOLE_REQUIRED), so that it cannot pass by not running.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "console/console_setup.h"
#include "console/console_state.h"
#include "console/print.h"
#include "console/screen.h"
#include "platform/failure_message.h"
#include "platform/testing/memory_console.h"
#include "platform/windows/console_use.h"
#include "platform/windows/control_events.h"
#include "platform/windows/windows_platform.h"
#include "random/random.h"
#include "random/random_internal.h"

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

// A new screen buffer of width x height with a window of windowRows at its top-left (windowWidth
// columns wide), shown and made standard output, so that a WindowsPlatform made afterwards draws on
// it.
class ScreenBuffer {
public:
    explicit ScreenBuffer(SHORT width = WIDTH, SHORT height = HEIGHT, SHORT windowRows = WINDOW_ROWS,
                          SHORT windowWidth = WIDTH)
        : saved_(GetStdHandle(STD_OUTPUT_HANDLE)),
          buffer_(CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                            CONSOLE_TEXTMODE_BUFFER, nullptr)) {
        if (buffer_ == INVALID_HANDLE_VALUE) return;
        // The window must fit the buffer at every step: it is made small before the buffer changes.
        const SMALL_RECT small{0, 0, 0, 0};
        const SMALL_RECT window{0, 0, static_cast<SHORT>(std::min(width, windowWidth) - 1),
                                static_cast<SHORT>(windowRows - 1)};
        ready_ = SetConsoleWindowInfo(buffer_, TRUE, &small) != 0 &&
                 SetConsoleScreenBufferSize(buffer_, COORD{width, height}) != 0 &&
                 SetConsoleWindowInfo(buffer_, TRUE, &window) != 0 && SetConsoleActiveScreenBuffer(buffer_) != 0 &&
                 SetStdHandle(STD_OUTPUT_HANDLE, buffer_) != 0;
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

HANDLE consoleInput() { return GetStdHandle(STD_INPUT_HANDLE); }

bool consoleAttached() {
    DWORD mode = 0;
    return GetConsoleMode(consoleInput(), &mode) != 0;
}

bool consoleRequired() { return GetEnvironmentVariableA("CAPITAL_QUIZ_CONSOLE_REQUIRED", nullptr, 0) != 0; }

// The tests that need a console. Each starts with the console as the program finds it at its start.
class OnConsole : public ::testing::Test {
protected:
    void SetUp() override {
        platform::resetConsoleUse();
        if (consoleAttached()) return;
        if (consoleRequired()) FAIL() << "no console, where one is required";
        GTEST_SKIP() << "no console to test on";
    }
};

class ConsoleModel : public OnConsole {};
class WindowsScreen : public OnConsole {};
class WindowsEndings : public OnConsole {};
class WindowsKeyboard : public OnConsole {};
class WindowsControlEvents : public OnConsole {};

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

TEST_F(ConsoleModel, EachCallLeavesWhatARealConsoleLeaves) {
    ScreenBuffer real;
    ASSERT_TRUE(real.ready());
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
// rows, where the console moves the window to show the cursor. (A clear with text on view differs
// by design: WindowsScreen.AClearKeepsTheTextOnViewAboveTheWindow.)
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
};

std::vector<std::string> drawOn(Platform& console, const std::function<ConsoleImage()>& image) {
    resetConsoleState();
    platform::setPlatform(&console);
    setUpConsole();
    std::vector<std::string> images;
    for (const Drawing& drawing : DRAWINGS) {
        drawing.run(console);
        images.push_back(describe(image()));
    }
    return images;
}

TEST_F(ConsoleModel, TheScreenWriterDrawsTheSameOnBoth) {
    ScreenBuffer real;
    ASSERT_TRUE(real.ready());
    platform::WindowsPlatform windows;
    platform::MemoryConsole model(WIDTH, HEIGHT, WINDOW_ROWS);
    const std::vector<std::string> drawn = drawOn(windows, [&] { return imageOf(real.handle()); });
    const std::vector<std::string> expected = drawOn(model, [&] { return imageOf(model); });
    for (size_t i = 0; i < DRAWINGS.size(); ++i) ASSERT_EQ(expected[i], drawn[i]) << "after " << DRAWINGS[i].name;
}

// --- what the Windows platform does beyond the calls ---

std::string rowOf(HANDLE buffer, SHORT y, SHORT width = WIDTH) {
    std::string row(static_cast<size_t>(width), ' ');
    DWORD read = 0;
    ReadConsoleOutputCharacterA(buffer, row.data(), static_cast<DWORD>(row.size()), COORD{0, y}, &read);
    row.erase(row.find_last_not_of(' ') + 1);
    return row;
}

void showRow(HANDLE buffer, SHORT y, const std::string& text) {
    DWORD written = 0;
    WriteConsoleOutputCharacterA(buffer, text.data(), static_cast<DWORD>(text.size()), COORD{0, y}, &written);
}

SMALL_RECT windowOf(HANDLE buffer) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(buffer, &info);
    return info.srWindow;
}

COORD cursorOf(HANDLE buffer) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(buffer, &info);
    return info.dwCursorPosition;
}

void moveWindow(HANDLE buffer, SHORT left, SHORT top) {
    const SMALL_RECT now = windowOf(buffer);
    const SMALL_RECT moved{left, top, static_cast<SHORT>(left + now.Right - now.Left),
                           static_cast<SHORT>(top + now.Bottom - now.Top)};
    SetConsoleWindowInfo(buffer, TRUE, &moved);
}

// The user scrolls the window up while an answer is typed (the mouse wheel, or another program),
// not so far that the cursor leaves it (the console would bring the window back itself): the
// editor's next key still lands in its row, and the window is back when the program looks.
TEST_F(WindowsScreen, AWindowTheUserMovedGoesBackWhenTheProgramLooks) {
    ScreenBuffer real;
    ASSERT_TRUE(real.ready());
    platform::WindowsPlatform windows;
    resetConsoleState();
    platform::setPlatform(&windows);
    setUpConsole();
    print(lines(15));
    clearScreen(CLEAR_DEFAULT);
    print("Name the capital of Peru\r\n? L");
    const SMALL_RECT program = windowOf(real.handle());
    const int row = cursorRow();
    moveWindow(real.handle(), 0, static_cast<SHORT>(program.Top - 4));
    print("i");
    placeCursor(row, 5, -1);
    print("ma");
    EXPECT_EQ(rowOf(real.handle(), static_cast<SHORT>(program.Top + row - 1)), "? Lima");
    EXPECT_EQ(windowOf(real.handle()).Top, program.Top);

    // A window of another size is the user's new window.
    const SMALL_RECT resized{0, 2, WIDTH - 1, 6};
    SetConsoleWindowInfo(real.handle(), TRUE, &resized);
    platform::ScreenBufferInfo info;
    ASSERT_TRUE(windows.getScreenBufferInfo(info));
    EXPECT_EQ(info.window.top, 2);
    EXPECT_EQ(info.window.bottom, 6);
}

// A buffer wider than its window: the window follows the text down the buffer with the width and
// the columns the user gave it.
TEST_F(WindowsScreen, TheWindowMovesOnlyUpAndDownTheBuffer) {
    constexpr SHORT WIDE = 60;
    ScreenBuffer real(WIDE, HEIGHT, WINDOW_ROWS, WIDTH);
    ASSERT_TRUE(real.ready());
    platform::WindowsPlatform windows;
    platform::ScreenBufferInfo info;
    ASSERT_TRUE(windows.getScreenBufferInfo(info));
    moveWindow(real.handle(), 20, 0);  // the user scrolls across
    ASSERT_TRUE(windows.setWindow({0, 20, WIDE - 1, 29}));
    const SMALL_RECT window = windowOf(real.handle());
    EXPECT_EQ(window.Left, 20);
    EXPECT_EQ(window.Right, 20 + WIDTH - 1);
    EXPECT_EQ(window.Top, 20);
    EXPECT_EQ(window.Bottom, 29);
}

struct ClearCase {
    const char* name;
    SHORT windowTop;
    std::vector<std::string> shown;  // the window's rows from its top
    COORD cursor;                    // from the window's top-left
    SHORT windowTopAfter;
    SHORT shownTopAfter;  // the buffer row the first shown row is on afterwards
};

// The window shows a shell's lines, or the last round, when the quiz clears its screen: they go
// up above the window, the window moving down the buffer while it can, and then the buffer's
// content scrolling up. The rows down to the last row of text go, and no more.
const std::vector<ClearCase> CLEAR_CASES = {
    {"rows below the window", 0, {"C:\\> dir", "quiz.txt", "C:\\> capital-quiz"}, {0, 3}, 3, 0},
    {"the window at the buffer's end", 30, {"Study round over!", "Press a key to play again"}, {25, 1}, 30, 28},
    {"the cursor below the text", 0, {"a", "b"}, {4, 4}, 5, 0},
    {"nothing on view", 0, {}, {0, 0}, 0, 0},
};

TEST_F(WindowsScreen, AClearKeepsTheTextOnViewAboveTheWindow) {
    for (const ClearCase& c : CLEAR_CASES) {
        SCOPED_TRACE(c.name);
        platform::resetConsoleUse();
        ScreenBuffer real;
        ASSERT_TRUE(real.ready());
        moveWindow(real.handle(), 0, c.windowTop);
        for (size_t i = 0; i < c.shown.size(); ++i) {
            showRow(real.handle(), static_cast<SHORT>(c.windowTop + i), c.shown[i]);
        }
        SetConsoleCursorPosition(real.handle(), COORD{c.cursor.X, static_cast<SHORT>(c.windowTop + c.cursor.Y)});
        platform::WindowsPlatform windows;
        resetConsoleState();
        platform::setPlatform(&windows);
        setUpConsole();
        clearScreen(CLEAR_DEFAULT);

        const SMALL_RECT window = windowOf(real.handle());
        EXPECT_EQ(window.Top, c.windowTopAfter);
        for (size_t i = 0; i < c.shown.size(); ++i) {
            EXPECT_EQ(rowOf(real.handle(), static_cast<SHORT>(c.shownTopAfter + i)), c.shown[i]);
        }
        for (SHORT y = window.Top; y <= window.Bottom; ++y) EXPECT_EQ(rowOf(real.handle(), y), "") << "row " << y;
        EXPECT_EQ(cursorOf(real.handle()).Y, window.Top);
    }
}

// Ctrl+C while a key is redrawn: the redraw that comes after the ending changes nothing, so the
// cursor the ending showed again stays shown.
TEST_F(WindowsEndings, AfterAnEndingTheProgramChangesNothing) {
    ScreenBuffer real;
    ASSERT_TRUE(real.ready());
    platform::WindowsPlatform windows;
    CursorInfo found;
    ASSERT_TRUE(windows.getCursorInfo(found));
    ASSERT_TRUE(windows.setCursorInfo({found.size, false}));
    platform::giveConsoleBack();
    EXPECT_TRUE(imageOf(real.handle()).cursorInfo.visible);

    EXPECT_FALSE(windows.setCursorInfo({found.size, false}));
    EXPECT_FALSE(write(windows, "late", {0, 0}));
    EXPECT_FALSE(windows.setConsoleMode(platform::StdStream::Input, ENABLE_PROCESSED_INPUT));
    EXPECT_TRUE(imageOf(real.handle()).cursorInfo.visible);
    EXPECT_EQ(rowOf(real.handle(), 0), "");
}

struct FreshLineCase {
    const char* name;
    std::vector<std::string> shown;  // the window's rows from its top
    COORD cursor;
    COORD after;
    bool looked;  // the program has read its screen
};

// Whatever the program was doing when it ended, the shell's next prompt starts a line of its own.
const std::vector<FreshLineCase> FRESH_LINE_CASES = {
    {"the cursor inside an answer", {" 1 of 12", "Name the capital of Peru", "? Lima"}, {3, 2}, {0, 3}, true},
    {"the cursor after the text", {"Press a key to play again"}, {25, 0}, {0, 1}, true},
    {"the cursor at the start of a row", {"Study round over!", ""}, {0, 1}, {0, 1}, true},
    {"the text on the window's last row", std::vector<std::string>(WINDOW_ROWS, "x"), {1, 9}, {0, 10}, true},
    {"a screen the program never drew on", {"C:\\> capital-quiz --progress x"}, {5, 0}, {5, 0}, false},
};

TEST_F(WindowsEndings, TheCursorEndsAtTheStartOfAFreshLineBelowTheText) {
    for (const FreshLineCase& c : FRESH_LINE_CASES) {
        SCOPED_TRACE(c.name);
        platform::resetConsoleUse();
        ScreenBuffer real;
        ASSERT_TRUE(real.ready());
        for (size_t i = 0; i < c.shown.size(); ++i) showRow(real.handle(), static_cast<SHORT>(i), c.shown[i]);
        SetConsoleCursorPosition(real.handle(), c.cursor);
        platform::WindowsPlatform windows;
        platform::ScreenBufferInfo info;
        if (c.looked) {
            ASSERT_TRUE(windows.getScreenBufferInfo(info));
        }
        platform::giveConsoleBack();
        const COORD cursor = cursorOf(real.handle());
        EXPECT_EQ(cursor.X, c.after.X);
        EXPECT_EQ(cursor.Y, c.after.Y);
        EXPECT_LE(cursor.Y, windowOf(real.handle()).Bottom);
    }
}

// Messages in the user's language: a console shows their characters whatever its code page, and
// a file gets them in the system's code page, as a Windows command writes them.
TEST_F(WindowsEndings, MessagesKeepTheirCharacters) {
    const std::string line = "capital-quiz: write error: Datentr\xC3\xA4ger voll.";
    const std::wstring characters = L"capital-quiz: write error: Datentr\u00E4ger voll.";
    ScreenBuffer real(60, HEIGHT, WINDOW_ROWS, 60);
    ASSERT_TRUE(real.ready());
    HANDLE standardError = GetStdHandle(STD_ERROR_HANDLE);
    SetStdHandle(STD_ERROR_HANDLE, real.handle());
    platform::writeErrorLine(line);
    std::wstring shown(characters.size(), L' ');
    DWORD read = 0;
    ReadConsoleOutputCharacterW(real.handle(), shown.data(), static_cast<DWORD>(shown.size()), COORD{0, 0}, &read);
    EXPECT_TRUE(shown == characters);
    EXPECT_EQ(cursorOf(real.handle()).Y, 1);

    std::array<char, MAX_PATH> folder{};
    std::array<char, MAX_PATH> path{};
    GetTempPathA(MAX_PATH, folder.data());
    ASSERT_NE(GetTempFileNameA(folder.data(), "cq", 0, path.data()), 0U);
    HANDLE file = CreateFileA(path.data(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    SetStdHandle(STD_ERROR_HANDLE, file);
    platform::writeErrorLine(line);
    SetStdHandle(STD_ERROR_HANDLE, standardError);
    CloseHandle(file);
    std::string written(256, '\0');
    std::FILE* back = std::fopen(path.data(), "rb");
    ASSERT_NE(back, nullptr);
    written.resize(std::fread(written.data(), 1, written.size(), back));
    (void)std::fclose(back);
    DeleteFileA(path.data());
    const std::wstring ended = characters + L"\r\n";
    std::string ansi(ended.size() * 2, '\0');
    ansi.resize(static_cast<size_t>(WideCharToMultiByte(CP_ACP, 0, ended.data(), static_cast<int>(ended.size()),
                                                        ansi.data(), static_cast<int>(ansi.size()), nullptr, nullptr)));
    EXPECT_EQ(written, ansi);
}

// --- the keyboard ---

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

TEST_F(WindowsKeyboard, RecordsArriveAsTheConsoleQueuedThem) {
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

TEST_F(WindowsKeyboard, AWaitEndsAtItsLimitWithNothingPending) {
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

TEST_F(WindowsControlEvents, EveryEndingGivesTheInputModeBackAndWakesTheWait) {
    platform::WindowsPlatform windows;
    uint32_t found = 0;
    ASSERT_TRUE(windows.getConsoleMode(platform::StdStream::Input, found));
    const uint32_t changed = ENABLE_PROCESSED_INPUT;
    ASSERT_NE(found, changed);
    for (const ControlCase& c : CONTROL_CASES) {
        SCOPED_TRACE(c.name);
        platform::resetConsoleUse();
        ASSERT_TRUE(windows.setConsoleMode(platform::StdStream::Input, changed));
        if (c.handler != nullptr) windows.setControlHandler(c.handler, true);
        ResetEvent(platform::controlEventSignal());
        EXPECT_EQ(platform::onControlEvent(c.event) != 0, c.handler == takeEvent);
        uint32_t now = 0;
        windows.getConsoleMode(platform::StdStream::Input, now);
        EXPECT_EQ(now, c.modeRestored ? found : changed);
        EXPECT_EQ(WaitForSingleObject(platform::controlEventSignal(), 0), WAIT_OBJECT_0);
        if (c.handler != nullptr) windows.setControlHandler(c.handler, false);
        platform::giveConsoleBack();
    }
}

// Another program on the console turned virtual-terminal input on: the arrows would come as
// escape sequences, so the program keeps it off while it runs and gives it back at the ending.
TEST_F(WindowsControlEvents, VirtualTerminalInputIsOffWhileTheProgramRuns) {
    platform::WindowsPlatform windows;
    DWORD user = 0;
    ASSERT_NE(GetConsoleMode(consoleInput(), &user), 0);
    user |= ENABLE_VIRTUAL_TERMINAL_INPUT;
    ASSERT_NE(SetConsoleMode(consoleInput(), user), 0);
    ASSERT_TRUE(windows.setConsoleMode(platform::StdStream::Input, user | ENABLE_PROCESSED_INPUT));
    DWORD now = 0;
    GetConsoleMode(consoleInput(), &now);
    EXPECT_EQ(now, (user | ENABLE_PROCESSED_INPUT) & ~ENABLE_VIRTUAL_TERMINAL_INPUT);

    SetConsoleMode(consoleInput(), now | ENABLE_VIRTUAL_TERMINAL_INPUT);  // as another program would
    FlushConsoleInputBuffer(consoleInput());
    windows.waitForInput(0);
    DWORD kept = 0;
    GetConsoleMode(consoleInput(), &kept);
    EXPECT_EQ(kept, now);

    platform::giveConsoleBack();
    GetConsoleMode(consoleInput(), &now);
    EXPECT_EQ(now, user);
    SetConsoleMode(consoleInput(), user & ~ENABLE_VIRTUAL_TERMINAL_INPUT);
}

TEST(WindowsWait, AControlEventEndsAWaitWithNoLimit) {
    platform::resetConsoleUse();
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
    platform::resetConsoleUse();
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

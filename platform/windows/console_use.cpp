// The console as the program uses it: the modes it found, the window it keeps, the ending.
#include "platform/windows/console_use.h"

#include <algorithm>
#include <optional>
#include <string>

namespace platform {
namespace {

struct ConsoleUse {
    bool givenBack = false;
    HANDLE input = nullptr;
    std::optional<DWORD> foundInputMode;  // before the program's first change
    DWORD programInputMode = 0;
    HANDLE output = nullptr;
    std::optional<CONSOLE_CURSOR_INFO> foundCursor;  // before the program's first change
    std::optional<SMALL_RECT> window;                // where the program last left the window
};

ConsoleUse use;
SRWLOCK useLock = SRWLOCK_INIT;  // held by ConsoleHold

bool sameSize(const SMALL_RECT& a, const SMALL_RECT& b) {
    return a.Right - a.Left == b.Right - b.Left && a.Bottom - a.Top == b.Bottom - b.Top;
}

// With the console held. The user's move of the window up or down the buffer is undone; across it
// the window stays where the user has it, since the program counts columns from the buffer's left
// edge. The window is noted as it is now.
bool readScreen(HANDLE output, CONSOLE_SCREEN_BUFFER_INFO& info) {
    if (GetConsoleScreenBufferInfo(output, &info) == 0) return false;
    use.output = output;
    SMALL_RECT& window = info.srWindow;
    if (use.window && use.window->Top != window.Top && sameSize(*use.window, window)) {
        const SMALL_RECT back{window.Left, use.window->Top, window.Right, use.window->Bottom};
        if (SetConsoleWindowInfo(output, TRUE, &back) != 0) window = back;
    }
    use.window = window;
    return true;
}

void noteWindow(HANDLE output) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(output, &info) != 0) use.window = info.srWindow;
}

// The buffer row of the window's last row of text: the last row that is not blank, or the
// cursor's row when it is lower and the cursor is not at the start of it. Above the window when
// the window shows no text.
SHORT lastTextRow(HANDLE output, const CONSOLE_SCREEN_BUFFER_INFO& info) {
    const SMALL_RECT& window = info.srWindow;
    const int width = info.dwSize.X;
    const int rows = window.Bottom - window.Top + 1;
    std::string cells(static_cast<size_t>(width) * rows, ' ');
    DWORD read = 0;
    if (ReadConsoleOutputCharacterA(output, cells.data(), static_cast<DWORD>(cells.size()), COORD{0, window.Top},
                                    &read) == 0) {
        read = 0;
    }
    cells.resize(read);
    const size_t lastChar = cells.find_last_not_of(' ');
    int last = lastChar == std::string::npos ? window.Top - 1 : window.Top + static_cast<int>(lastChar) / width;
    const COORD cursor = info.dwCursorPosition;
    if (cursor.X > 0 && cursor.Y <= window.Bottom) last = std::max<int>(last, cursor.Y);
    return static_cast<SHORT>(last);
}

// n line feeds written on the window's last row, as the console writes them: each takes the
// window one row down the buffer, or scrolls the buffer's content up once the window is at its
// end. The console's own line feed does so in every console, a terminal's pseudo-console too,
// whose terminal then keeps the rows in its scroll-back.
void lineFeedsOnLastRow(HANDLE output, const SMALL_RECT& window, int n) {
    DWORD mode = 0;
    const bool known = GetConsoleMode(output, &mode) != 0;
    const bool processed = known && (mode & ENABLE_PROCESSED_OUTPUT) != 0;
    if (known && !processed) SetConsoleMode(output, mode | ENABLE_PROCESSED_OUTPUT);
    SetConsoleCursorPosition(output, COORD{0, window.Bottom});
    const std::string feeds(static_cast<size_t>(n), '\n');
    DWORD written = 0;
    WriteConsoleA(output, feeds.data(), static_cast<DWORD>(feeds.size()), &written, nullptr);
    if (known && !processed) SetConsoleMode(output, mode);
    noteWindow(output);
}

// The cursor at the start of the row below the program's text, a line feed away when that row is
// below the window.
void startFreshLine(HANDLE output) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!use.window || !readScreen(output, info)) return;
    const auto below = static_cast<SHORT>(lastTextRow(output, info) + 1);
    if (below <= info.srWindow.Bottom) {
        SetConsoleCursorPosition(output, COORD{0, below});
    } else {
        lineFeedsOnLastRow(output, info.srWindow, 1);
    }
}

}  // namespace

ConsoleHold::ConsoleHold() {
    AcquireSRWLockExclusive(&useLock);
    ours_ = !use.givenBack;
}

ConsoleHold::~ConsoleHold() { ReleaseSRWLockExclusive(&useLock); }

bool ConsoleHold::ours() const { return ours_; }

bool setProgramInputMode(HANDLE input, uint32_t mode) {
    const ConsoleHold hold;
    if (!hold.ours()) return false;
    if (!use.foundInputMode) {
        DWORD found = 0;
        if (GetConsoleMode(input, &found) == 0) return false;
        use.input = input;
        use.foundInputMode = found;
    }
    use.programInputMode = mode & ~static_cast<DWORD>(ENABLE_VIRTUAL_TERMINAL_INPUT);
    return SetConsoleMode(input, use.programInputMode) != 0;
}

void keepProgramInputMode() {
    const ConsoleHold hold;
    DWORD now = 0;
    if (!hold.ours() || !use.foundInputMode || GetConsoleMode(use.input, &now) == 0) return;
    if (now != use.programInputMode) SetConsoleMode(use.input, use.programInputMode);
}

bool setProgramCursorInfo(HANDLE output, const CONSOLE_CURSOR_INFO& cursor) {
    const ConsoleHold hold;
    if (!hold.ours()) return false;
    if (!use.foundCursor) {
        CONSOLE_CURSOR_INFO found{};
        if (GetConsoleCursorInfo(output, &found) == 0) return false;
        use.output = output;
        use.foundCursor = found;
    }
    return SetConsoleCursorInfo(output, &cursor) != 0;
}

bool readProgramScreen(HANDLE output, CONSOLE_SCREEN_BUFFER_INFO& info) {
    const ConsoleHold hold;
    if (!hold.ours()) return GetConsoleScreenBufferInfo(output, &info) != 0;
    return readScreen(output, info);
}

bool placeProgramCursor(HANDLE output, COORD at) {
    const ConsoleHold hold;
    if (!hold.ours() || SetConsoleCursorPosition(output, at) == 0) return false;
    const bool inWindow = use.window && at.X >= use.window->Left && at.X <= use.window->Right &&
                          at.Y >= use.window->Top && at.Y <= use.window->Bottom;
    if (!inWindow) noteWindow(output);
    return true;
}

bool moveProgramWindow(HANDLE output, SHORT top, SHORT bottom) {
    const ConsoleHold hold;
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!hold.ours() || !readScreen(output, info)) return false;
    const SMALL_RECT moved{info.srWindow.Left, top, info.srWindow.Right, bottom};
    const bool done = SetConsoleWindowInfo(output, TRUE, &moved) != 0;
    noteWindow(output);
    return done;
}

void keepShownTextAbove(HANDLE output) {
    const ConsoleHold hold;
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!hold.ours() || !readScreen(output, info)) return;
    const int rows = lastTextRow(output, info) - info.srWindow.Top + 1;
    if (rows > 0) lineFeedsOnLastRow(output, info.srWindow, rows);
}

void giveConsoleBack() {
    const ConsoleHold hold;
    if (!hold.ours()) return;
    if (use.foundCursor) SetConsoleCursorInfo(use.output, &*use.foundCursor);
    if (use.output != nullptr) startFreshLine(use.output);
    if (use.foundInputMode) SetConsoleMode(use.input, *use.foundInputMode);
    use.givenBack = true;
}

void resetConsoleUse() {
    const ConsoleHold hold;
    use = ConsoleUse{};
}

}  // namespace platform

// Runs a program on its console as a user would meet it, and reports afterwards, in a file, what
// the program left there. Before the program starts, the probe sets an input mode without processed input, a
// cursor of its own look, and optionally a taller buffer with lines of text in it. While the
// program runs, the probe can act as a second program on the same console when the test asks it
// to (by making a file): it reads the input mode the program keeps and moves the window up, as the
// mouse wheel does. Ctrl+C, which the console sends to every program on it, is meant for the
// program and leaves the probe running.
//
// Usage: console_probe --report FILE [--vt-input] [--buffer ROWS] [--lines N] [--on FILE [--scroll ROWS]]
//                      COMMAND-LINE
//   --report FILE  where the report goes
//   --vt-input     the input mode set includes virtual-terminal input
//   --buffer ROWS  the buffer is made ROWS rows high
//   --lines N      "line 1" to "line N" are written first
//   --on FILE      when FILE appears: the input mode is read, the window moved (--scroll), FILE removed
//   --scroll ROWS  the window goes up ROWS rows
//
// The report, written once the program has ended, one fact a line, in UTF-8:
//   status=S  mode_set=0xM  mode_running=0xM (with --on)  mode_after=0xM
//   cursor_set=SIZE,SHOWN  cursor_after=SIZE,SHOWN  cursor=X,Y  window=TOP,BOTTOM
//   row Y: TEXT      for every buffer row that is not blank, as the console shows it
#include <windows.h>

#include <cstdio>
#include <string>
#include <string_view>

namespace {

constexpr DWORD PROBE_MODE = ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT;
constexpr CONSOLE_CURSOR_INFO PROBE_CURSOR{50, TRUE};
constexpr DWORD TRIGGER_POLL_MS = 20;

struct Options {
    std::string report;
    bool vtInput = false;
    int bufferRows = 0;
    int lines = 0;
    std::string trigger;
    int scrollRows = 0;
    std::string command;
};

BOOL WINAPI stayRunning(DWORD) { return TRUE; }

bool readOptions(int argc, char** argv, Options& options) {
    int i = 1;
    for (; i < argc - 1; ++i) {
        const std::string_view option = argv[i];
        if (option == "--report") {
            options.report = argv[++i];
        } else if (option == "--vt-input") {
            options.vtInput = true;
        } else if (option == "--buffer") {
            options.bufferRows = std::stoi(argv[++i]);
        } else if (option == "--lines") {
            options.lines = std::stoi(argv[++i]);
        } else if (option == "--on") {
            options.trigger = argv[++i];
        } else if (option == "--scroll") {
            options.scrollRows = std::stoi(argv[++i]);
        } else {
            break;
        }
    }
    if (i != argc - 1 || options.report.empty()) return false;
    options.command = argv[i];
    return true;
}

void writeLines(HANDLE output, int count) {
    for (int n = 1; n <= count; ++n) {
        const std::string line = "line " + std::to_string(n) + "\r\n";
        DWORD written = 0;
        WriteConsoleA(output, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    }
}

// What a second program on the console does when the test asks.
DWORD actOnTrigger(const Options& options, HANDLE input, HANDLE output) {
    DWORD mode = 0;
    GetConsoleMode(input, &mode);
    if (options.scrollRows != 0) {
        const auto rows = static_cast<SHORT>(-options.scrollRows);
        const SMALL_RECT relative{0, rows, 0, rows};
        SetConsoleWindowInfo(output, FALSE, &relative);
    }
    DeleteFileA(options.trigger.c_str());
    return mode;
}

std::string utf8(const std::wstring& text) {
    const int size = static_cast<int>(text.size());
    std::string bytes(
        static_cast<size_t>(WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr);
    return bytes;
}

void reportRows(std::FILE* report, HANDLE output, const CONSOLE_SCREEN_BUFFER_INFO& info) {
    for (SHORT y = 0; y < info.dwSize.Y; ++y) {
        std::wstring row(static_cast<size_t>(info.dwSize.X), L' ');
        DWORD read = 0;
        ReadConsoleOutputCharacterW(output, row.data(), static_cast<DWORD>(row.size()), COORD{0, y}, &read);
        row.resize(read);
        row.erase(row.find_last_not_of(L' ') + 1);
        if (!row.empty()) (void)std::fprintf(report, "row %d: %s\n", y, utf8(row).c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!readOptions(argc, argv, options)) {
        (void)std::fputs(
            "usage: console_probe --report FILE [--vt-input] [--buffer ROWS] [--lines N] "
            "[--on FILE [--scroll ROWS]] COMMAND-LINE\n",
            stderr);
        return 2;
    }
    // The console's own handles, whatever the program's standard streams are.
    HANDLE input = CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
    HANDLE output = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    const DWORD modeSet = PROBE_MODE | (options.vtInput ? ENABLE_VIRTUAL_TERMINAL_INPUT : 0);
    if (SetConsoleMode(input, modeSet) == 0) {
        (void)std::fputs("console_probe: no console\n", stderr);
        return 2;
    }
    SetConsoleCursorInfo(output, &PROBE_CURSOR);
    if (options.bufferRows > 0) {
        CONSOLE_SCREEN_BUFFER_INFO info{};
        GetConsoleScreenBufferInfo(output, &info);
        SetConsoleScreenBufferSize(output, COORD{info.dwSize.X, static_cast<SHORT>(options.bufferRows)});
    }
    writeLines(output, options.lines);
    SetConsoleCtrlHandler(stayRunning, TRUE);

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (CreateProcessA(nullptr, options.command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                       &process) == 0) {
        (void)std::fprintf(stderr, "console_probe: cannot start %s (error %lu)\n", options.command.c_str(),
                           GetLastError());
        return 2;
    }
    bool triggered = false;
    DWORD modeRunning = 0;
    while (WaitForSingleObject(process.hProcess, options.trigger.empty() ? INFINITE : TRIGGER_POLL_MS) ==
           WAIT_TIMEOUT) {
        if (!triggered && GetFileAttributesA(options.trigger.c_str()) != INVALID_FILE_ATTRIBUTES) {
            modeRunning = actOnTrigger(options, input, output);
            triggered = true;
        }
    }
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    DWORD modeAfter = 0;
    GetConsoleMode(input, &modeAfter);
    CONSOLE_CURSOR_INFO cursor{};
    GetConsoleCursorInfo(output, &cursor);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(output, &info);

    std::FILE* report = std::fopen(options.report.c_str(), "w");
    if (report == nullptr) {
        (void)std::fprintf(stderr, "console_probe: cannot write %s\n", options.report.c_str());
        return 2;
    }
    (void)std::fprintf(report, "status=%lu\nmode_set=0x%lx\nmode_after=0x%lx\n", status, modeSet, modeAfter);
    if (triggered) (void)std::fprintf(report, "mode_running=0x%lx\n", modeRunning);
    (void)std::fprintf(report, "cursor_set=%lu,%d\ncursor_after=%lu,%d\n", PROBE_CURSOR.dwSize, PROBE_CURSOR.bVisible,
                       cursor.dwSize, cursor.bVisible);
    (void)std::fprintf(report, "cursor=%d,%d\nwindow=%d,%d\n", info.dwCursorPosition.X, info.dwCursorPosition.Y,
                       info.srWindow.Top, info.srWindow.Bottom);
    reportRows(report, output, info);
    return std::fclose(report) == 0 ? 0 : 2;
}

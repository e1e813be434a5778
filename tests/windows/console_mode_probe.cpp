// Sets an input mode without processed input on its console, runs a program there and, when the
// program has ended, reports the program's exit status and the console's input mode on standard
// error: a program that puts the mode back at its ending leaves the mode set here. Ctrl+C, which
// the console sends to every program on it, is meant for the program and leaves the probe running.
//
// Usage: console_mode_probe COMMAND-LINE
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

constexpr DWORD PROBE_MODE = ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT;

BOOL WINAPI stayRunning(DWORD) { return TRUE; }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        (void)std::fputs("usage: console_mode_probe COMMAND-LINE\n", stderr);
        return 2;
    }
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    if (SetConsoleMode(input, PROBE_MODE) == 0) {
        (void)std::fputs("console_mode_probe: standard input is not a console\n", stderr);
        return 2;
    }
    SetConsoleCtrlHandler(stayRunning, TRUE);
    std::string command = argv[1];
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process) == 0) {
        (void)std::fprintf(stderr, "console_mode_probe: cannot start %s (error %lu)\n", argv[1], GetLastError());
        return 2;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    DWORD mode = 0;
    GetConsoleMode(input, &mode);
    (void)std::fprintf(stderr, "probe: status %lu, mode set 0x%lx, mode after 0x%lx\n", status, PROBE_MODE, mode);
    return 0;
}

#include "platform/posix/signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <system_error>
#include <thread>

#include "platform/posix/terminal_modes.h"
#include "platform/posix/window_size.h"

namespace platform {
namespace {

struct SignalState {
    std::atomic<ControlHandler> handler{nullptr};
    std::array<int, 2> signalPipe{-1, -1};  // signal handlers to the dispatching thread
    std::array<int, 2> wakePipe{-1, -1};    // the dispatching thread to the wait for input
};

SignalState signals;

// The signals that are console control events. Ctrl+C and Ctrl+Break end the process unless the
// handler takes them; a close request ends it after the handler has seen it.
struct ControlSignal {
    int signal;
    uint32_t event;
    bool endsAlways;
};
constexpr std::array<ControlSignal, 4> kControlSignals{{
    {SIGINT, control_event::CtrlC, false},
    {SIGQUIT, control_event::CtrlBreak, false},
    {SIGHUP, control_event::Close, true},
    {SIGTERM, control_event::Close, true},
}};

// Signals that end the process where they strike; the terminal is restored in the handler.
constexpr std::array<int, 6> kCrashSignals{SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGPIPE};

// Room for the crash handler when the stack itself has overflowed.
std::array<char, size_t{64} * 1024> crashStack;

void writeIgnoringResult(int fd, const void* bytes, size_t count) {
    const ssize_t written = ::write(fd, bytes, count);
    (void)written;
}

void forwardSignal(int signal) {
    const int savedErrno = errno;
    const auto byte = static_cast<unsigned char>(signal);
    writeIgnoringResult(signals.signalPipe[1], &byte, 1);
    errno = savedErrno;
}

// Installed with SA_RESETHAND: the raise meets the default action.
void endOnCrash(int signal) {
    restoreTerminal();
    (void)raise(signal);
}

void install(int signal, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    (void)sigaction(signal, &action, nullptr);
}

// A signal the program was started with ignored (nohup, a background job) stays ignored.
bool ignoredAtStart(int signal) {
    struct sigaction current {};
    sigaction(signal, nullptr, &current);
    return current.sa_handler == SIG_IGN;
}

void wakeWaiter() {
    const char byte = 0;
    writeIgnoringResult(signals.wakePipe[1], &byte, 1);
}

// Ends the process by the signal's default action, so that the shell sees the usual status.
[[noreturn]] void endWithSignal(int signal) {
    restoreTerminal();
    install(signal, SIG_DFL, 0);
    (void)raise(signal);
    _exit(128 + signal);
}

void handleControlSignal(const ControlSignal& control) {
    const ControlHandler handler = signals.handler.load();
    const bool handled = handler != nullptr && handler(control.event);
    if (!handled || control.endsAlways) endWithSignal(control.signal);
    wakeWaiter();
}

void resume() {
    reenterRawMode();
    requestRedraw();
    wakeWaiter();
}

// In an orphaned process group the stop does not happen; the program then simply goes on.
void suspend() {
    restoreTerminal();
    install(SIGTSTP, SIG_DFL, 0);
    (void)raise(SIGTSTP);  // stopped here until continued
    install(SIGTSTP, forwardSignal, SA_RESTART);
    resume();
}

// Runs the work of the signals outside signal context, where the control handler may take locks.
void dispatchSignals() {
    for (;;) {
        unsigned char signal = 0;
        const ssize_t n = ::read(signals.signalPipe[0], &signal, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n != 1) return;
        if (signal == SIGTSTP) {
            suspend();
        } else if (signal == SIGCONT) {
            resume();
        } else if (signal == SIGWINCH) {
            noteWindowChange();
            wakeWaiter();
        } else {
            for (const ControlSignal& control : kControlSignals) {
                if (control.signal == signal) handleControlSignal(control);
            }
        }
    }
}

void setNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

// The writing end never blocks: signal handlers write to it.
bool openPipe(std::array<int, 2>& ends) {
    if (pipe(ends.data()) != 0) return false;
    for (const int fd : ends) fcntl(fd, F_SETFD, FD_CLOEXEC);
    setNonBlocking(ends[1]);
    return true;
}

}  // namespace

void installEndingHandlers() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    if (!openPipe(signals.signalPipe) || !openPipe(signals.wakePipe)) return;
    setNonBlocking(signals.wakePipe[0]);  // drained without waiting
    try {
        std::thread(dispatchSignals).detach();
    } catch (const std::system_error&) {
        return;
    }
    for (const ControlSignal& control : kControlSignals) {
        if (!ignoredAtStart(control.signal)) install(control.signal, forwardSignal, SA_RESTART);
    }
    if (!ignoredAtStart(SIGTSTP)) install(SIGTSTP, forwardSignal, SA_RESTART);
    install(SIGCONT, forwardSignal, SA_RESTART);
    install(SIGWINCH, forwardSignal, SA_RESTART);

    stack_t stack{};
    stack.ss_sp = crashStack.data();
    stack.ss_size = crashStack.size();
    sigaltstack(&stack, nullptr);
    for (const int signal : kCrashSignals) {
        if (!ignoredAtStart(signal)) install(signal, endOnCrash, SA_RESETHAND | SA_NODEFER | SA_ONSTACK);
    }
    (void)std::atexit(restoreTerminal);
}

void setSignalControlHandler(ControlHandler handler, bool add) {
    ControlHandler expected = handler;
    if (add) {
        signals.handler = handler;
    } else {
        signals.handler.compare_exchange_strong(expected, nullptr);
    }
}

void reportHangUp() { forwardSignal(SIGHUP); }

int wakeDescriptor() { return signals.wakePipe[0]; }

void drainWakeups() {
    std::array<char, 64> bytes{};
    while (::read(signals.wakePipe[0], bytes.data(), bytes.size()) > 0) {
    }
}

}  // namespace platform

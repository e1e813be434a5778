// Signals: control events, suspension and resumption, and every ending that a signal brings.
#include "platform/posix/signals.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>
#include <utility>

#include "platform/exit_status.h"
#include "platform/posix/terminal_modes.h"
#include "platform/posix/window_size.h"

namespace platform {
namespace {

// How long an ending or a suspension waits for the main thread to finish a write: long enough
// for a slow reader, not for ever for one that has stopped reading.
constexpr auto OUTPUT_WAIT = std::chrono::seconds(2);
constexpr auto OUTPUT_POLL = std::chrono::milliseconds(1);
// The signal thread only dispatches; a small stack can be had under a tight address-space limit.
constexpr size_t SIGNAL_THREAD_STACK = size_t{256} * 1024;

struct SignalState {
    std::atomic<ControlHandler> handler{nullptr};
    // Two self-pipes: a handler only writes a byte, which is async-signal-safe.
    std::array<int, 2> signalPipe{-1, -1};  // signal handlers to the dispatching thread
    std::array<int, 2> wakePipe{-1, -1};    // the dispatching thread to the wait for input
    std::function<void()> deliverGathered;
    std::mutex outputLock;
};

SignalState signals;

// The signals that are console control events. Ctrl+C and Ctrl+Break end the process unless the
// handler takes them; a close request ends it after the handler has seen it.
struct ControlSignal {
    int signal;
    uint32_t event;
    bool endsAlways;
};
constexpr std::array<ControlSignal, 4> CONTROL_SIGNALS{{
    {SIGINT, control_event::CtrlC, false},
    {SIGQUIT, control_event::CtrlBreak, false},
    {SIGHUP, control_event::Close, true},
    {SIGTERM, control_event::Close, true},
}};

// Signals that strike the thread that caused them (a fault, a write the system refuses); the
// terminal is restored in the handler, which then meets the default action.
constexpr std::array CRASH_SIGNALS{SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGPIPE, SIGTRAP, SIGSYS, SIGXFSZ};

// The other signals whose default action ends the process, the real-time ones aside: each ends
// it as a declined Ctrl+C does.
constexpr std::array ENDING_SIGNALS{
    SIGVTALRM, SIGALRM, SIGUSR1, SIGUSR2, SIGPROF, SIGXCPU,
#ifdef SIGPOLL
    SIGPOLL,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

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
    const int savedErrno = errno;
    restoreTerminal();
    (void)raise(signal);
    errno = savedErrno;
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

void installUnlessIgnored(int signal, void (*handler)(int), int flags) {
    if (!ignoredAtStart(signal)) install(signal, handler, flags);
}

void wakeWaiter() {
    const char byte = 0;
    writeIgnoringResult(signals.wakePipe[1], &byte, 1);
}

// The output lock for the signal thread, unless the main thread holds it longer than
// OUTPUT_WAIT (stuck in a write that a reader does not take).
std::unique_lock<std::mutex> waitForOutput() {
    std::unique_lock lock(signals.outputLock, std::try_to_lock);
    for (auto waited = OUTPUT_POLL; !lock.owns_lock() && waited <= OUTPUT_WAIT; waited += OUTPUT_POLL) {
        std::this_thread::sleep_for(OUTPUT_POLL);
        (void)lock.try_lock();
    }
    return lock;
}

// Ends the process by the signal's default action, so that the shell sees the usual status,
// with the gathered output delivered and the terminal restored first. The output lock is kept:
// the main thread writes nothing more.
[[noreturn]] void endWithSignal(int signal) {
    const std::unique_lock lock = waitForOutput();
    if (lock.owns_lock() && signals.deliverGathered) signals.deliverGathered();
    endBySignal(signal);
}

void handleControlSignal(const ControlSignal& control) {
    const ControlHandler handler = signals.handler.load();
    const bool handled = handler != nullptr && handler(control.event);
    if (!handled || control.endsAlways) endWithSignal(control.signal);
    wakeWaiter();
}

void resume() {
    {
        const std::unique_lock lock = waitForOutput();
        resumeTerminal();
    }
    wakeWaiter();
}

// The terminal goes back to the shell before the stop. In an orphaned process group the stop
// does not happen; the program then simply goes on.
void suspend() {
    {
        const std::unique_lock lock = waitForOutput();
        suspendTerminal();
    }
    install(SIGTSTP, SIG_DFL, 0);
    (void)raise(SIGTSTP);  // stopped here until continued
    install(SIGTSTP, forwardSignal, SA_RESTART);
    resume();
}

bool isEndingSignal(int signal) {
#ifdef SIGRTMIN
    if (signal >= SIGRTMIN && signal <= SIGRTMAX) return true;
#endif
    return std::ranges::find(ENDING_SIGNALS, signal) != ENDING_SIGNALS.end();
}

// The size is taken at once, so that a window made small and large again between two keys is
// still seen small.
void windowChanged() {
    noteWindowChange();
    wakeWaiter();
}

void dispatch(int signal) {
    if (signal == SIGTSTP) return suspend();
    if (signal == SIGCONT) return resume();
    if (signal == SIGWINCH) return windowChanged();
    const auto* control = std::ranges::find(CONTROL_SIGNALS, signal, &ControlSignal::signal);
    if (control != CONTROL_SIGNALS.end()) return handleControlSignal(*control);
    if (isEndingSignal(signal)) endWithSignal(signal);
}

// Runs the work of the signals outside signal context, where the control handler may take locks.
void* dispatchSignals(void*) {
    for (;;) {
        unsigned char signal = 0;
        const ssize_t n = ::read(signals.signalPipe[0], &signal, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n != 1) return nullptr;
        dispatch(signal);
    }
}

bool startSignalThread() {
    pthread_attr_t attributes{};
    if (pthread_attr_init(&attributes) != 0) return false;
    (void)pthread_attr_setstacksize(&attributes, SIGNAL_THREAD_STACK);
    (void)pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t thread{};
    const int error = pthread_create(&thread, &attributes, dispatchSignals, nullptr);
    (void)pthread_attr_destroy(&attributes);
    errno = error;
    return error == 0;
}

void setNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

// The writing end never blocks: signal handlers write to it.
bool openPipe(std::array<int, 2>& ends) {
    if (pipe(ends.data()) != 0) return false;
    for (const int fd : ends) fcntl(fd, F_SETFD, FD_CLOEXEC);
    setNonBlocking(ends[1]);
    return true;
}

void closePipe(std::array<int, 2>& ends) {
    for (int& fd : ends) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
}

bool startDispatching() {
    if (openPipe(signals.signalPipe) && openPipe(signals.wakePipe) && startSignalThread()) return true;
    const int error = errno;
    closePipe(signals.signalPipe);
    closePipe(signals.wakePipe);
    errno = error;
    return false;
}

// Signals the signal thread handles reach it through the pipe.
void forward(int signal) { installUnlessIgnored(signal, forwardSignal, SA_RESTART); }

void installHandlers() {
    for (const ControlSignal& control : CONTROL_SIGNALS) forward(control.signal);
    for (int signal = 1; signal < NSIG; ++signal) {
        if (isEndingSignal(signal)) forward(signal);
    }
    forward(SIGTSTP);
    install(SIGCONT, forwardSignal, SA_RESTART);
    install(SIGWINCH, forwardSignal, SA_RESTART);

    stack_t stack{};
    stack.ss_sp = crashStack.data();
    stack.ss_size = crashStack.size();
    sigaltstack(&stack, nullptr);
    for (const int signal : CRASH_SIGNALS) {
        installUnlessIgnored(signal, endOnCrash, SA_RESETHAND | SA_NODEFER | SA_ONSTACK);
    }
}

}  // namespace

bool installEndingHandlers(std::function<void()> deliverGathered) {
    static bool installed = false;
    if (installed) return true;
    signals.deliverGathered = std::move(deliverGathered);
    if (!startDispatching()) return false;
    setNonBlocking(signals.wakePipe[0]);  // drained without waiting
    installHandlers();
    (void)std::atexit(restoreTerminal);
    installed = true;
    return true;
}

std::mutex& outputLock() { return signals.outputLock; }

void endBySignal(int signal) {
    restoreTerminal();
    install(signal, SIG_DFL, 0);
    (void)raise(signal);
    _exit(EXIT_SIGNAL_BASE + signal);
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

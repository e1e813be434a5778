// Signals as console control events, suspension and resumption, and the terminal restored and
// the gathered output delivered at every ending that a signal brings.
#pragma once

#include <functional>
#include <mutex>

#include "platform/platform.h"

namespace platform {

// Sets up the handlers of every signal that ends or stops the process, once. `deliverGathered`
// writes out what was gathered for standard output; an ending calls it on the signal thread
// with outputLock held. False (errno set) when the set-up failed: the program then has no way
// to give the terminal back at an ending.
bool installEndingHandlers(std::function<void()> deliverGathered);

// Standard output has one writer at a time: the main thread while it gathers, writes or draws,
// the signal thread while it suspends the program or ends it. An ending waits a bounded time
// for it and keeps it, so that nothing is drawn after the terminal is restored.
std::mutex& outputLock();

// Ends the process by the signal's default action, the terminal restored first, so that the
// shell sees the usual status.
[[noreturn]] void endBySignal(int signal);

// The control handler that the signals of Ctrl+C, Ctrl+\, a hang-up and SIGTERM are offered to.
void setSignalControlHandler(ControlHandler handler, bool add);

// The terminal is gone although no SIGHUP came: handled as a hang-up all the same.
void reportHangUp();

// Readable when a control event, a resumption or a change of the window's size has come since
// the last drainWakeups, so that a wait for input returns; -1 before the handlers are set up.
int wakeDescriptor();
void drainWakeups();

}  // namespace platform

// Signals as console control events, suspension and resumption, and the terminal restored at
// every ending that a signal brings.
#pragma once

#include "platform/platform.h"

namespace platform {

// Sets up the handlers once; only worth it when standard input or output is a terminal.
void installEndingHandlers();

// The control handler that the signals of Ctrl+C, Ctrl+\, a hang-up and SIGTERM are offered to.
void setSignalControlHandler(ControlHandler handler, bool add);

// The terminal is gone although no SIGHUP came: handled as a hang-up all the same.
void reportHangUp();

// Readable when a control event, a resumption or a change of the window's size has come since
// the last drainWakeups, so that a wait for input returns; -1 before the handlers are set up.
int wakeDescriptor();
void drainWakeups();

}  // namespace platform

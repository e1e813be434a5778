// Console control events and the endings of the process: the program's handler is offered each
// event, a control event wakes the wait for input, and the console input mode the program found
// is put back at every ending (a normal exit, Ctrl+C, Ctrl+Break, close, log-off, shut-down).
#pragma once

#include <windows.h>

#include <cstdint>

#include "platform/platform.h"

namespace platform {

// Sets the input mode of the console input handle; the first change keeps the mode found there
// for the restore and registers the control routine, so that endings put it back.
bool changeInputMode(HANDLE input, uint32_t mode);

// The program's handler, offered every control event from now on (add) or no more.
bool setProgramControlHandler(ControlHandler handler, bool add);

// Signalled by every control event, so that a wait for input returns. An auto-reset event: each
// wait takes one signal.
HANDLE controlEventSignal();

// The routine registered with SetConsoleCtrlHandler; the console runs it on a thread of its own.
BOOL WINAPI onControlEvent(DWORD type);

// Puts the console input mode back as the program found it. Safe from any thread, and more than
// once.
void restoreInputMode();

// Ends the process with the input mode restored; nothing else is written.
[[noreturn]] void endProcess(unsigned status);

}  // namespace platform

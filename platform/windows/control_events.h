// Console control events and the endings of the process: the program's handler is offered each
// event, a control event wakes the wait for input, and the console is given back as the program
// found it at every ending (a normal exit, a failure, Ctrl+C, Ctrl+Break, close, log-off,
// shut-down).
#pragma once

#include <windows.h>

#include <cstdint>
#include <string_view>

#include "platform/platform.h"

namespace platform {

// Sets the input mode of the console input handle; the first change registers the control
// routine, so that endings put the mode back.
bool changeInputMode(HANDLE input, uint32_t mode);

// The program's handler, offered every control event from now on (add) or no more.
bool setProgramControlHandler(ControlHandler handler, bool add);

// Signalled by every control event, so that a wait for input returns. An auto-reset event: each
// wait takes one signal.
HANDLE controlEventSignal();

// The routine registered with SetConsoleCtrlHandler; the console runs it on a thread of its own.
BOOL WINAPI onControlEvent(DWORD type);

// Ends the process with the console given back; nothing else is written.
[[noreturn]] void endProcess(unsigned status);
// Ends it the same way, and then, with the console the user's again, writes `line` on standard
// error.
[[noreturn]] void endWithMessage(unsigned status, std::string_view line);

}  // namespace platform

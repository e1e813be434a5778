// Control events on Windows: the program's handler, the wake-up of the input wait, the endings.
#include "platform/windows/control_events.h"

#include <atomic>

#include "platform/failure_message.h"
#include "platform/windows/console_use.h"

namespace platform {
namespace {

struct ControlState {
    std::atomic<ControlHandler> handler{nullptr};
    bool routineRegistered = false;  // changed on the program's own thread only
};

ControlState control;

bool registerRoutine() {
    if (!control.routineRegistered) control.routineRegistered = SetConsoleCtrlHandler(onControlEvent, TRUE) != 0;
    return control.routineRegistered;
}

// Events after which the process ends whatever the handler answers.
bool endsAlways(DWORD type) {
    return type == CTRL_CLOSE_EVENT || type == CTRL_LOGOFF_EVENT || type == CTRL_SHUTDOWN_EVENT;
}

}  // namespace

// The routine comes first, so that no ending can come between the change and the routine.
bool changeInputMode(HANDLE input, uint32_t mode) {
    registerRoutine();
    return setProgramInputMode(input, mode);
}

bool setProgramControlHandler(ControlHandler handler, bool add) {
    if (!add) {
        control.handler.compare_exchange_strong(handler, nullptr);
        return true;
    }
    control.handler = handler;
    return registerRoutine();
}

HANDLE controlEventSignal() {
    static HANDLE signal = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    return signal;
}

// Declining an event leaves it to the default handling, which ends the process: the console goes
// back first. So it does for the events that end the process even when handled.
BOOL WINAPI onControlEvent(DWORD type) {
    const ControlHandler handler = control.handler.load();
    const bool handled = handler != nullptr && handler(type);
    if (!handled || endsAlways(type)) giveConsoleBack();
    SetEvent(controlEventSignal());
    return handled ? TRUE : FALSE;
}

void endProcess(unsigned status) {
    giveConsoleBack();
    ExitProcess(status);
}

void endWithMessage(unsigned status, std::string_view line) {
    giveConsoleBack();
    writeErrorLine(line);
    ExitProcess(status);
}

}  // namespace platform

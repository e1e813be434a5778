// The console state: one instance, replaced whole by a reset.
#include "console/console_state.h"

#include <memory>

namespace {
std::unique_ptr<ConsoleState>& stateSlot() {
    static std::unique_ptr<ConsoleState> state = std::make_unique<ConsoleState>();
    return state;
}
}  // namespace

ConsoleState& consoleState() { return *stateSlot(); }

void resetConsoleState() { stateSlot() = std::make_unique<ConsoleState>(); }

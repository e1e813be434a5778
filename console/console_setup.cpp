// Console set-up and geometry: the set-up step, the screen read from the console.
#include "console/console_setup.h"

#include "console/console_state.h"
#include "platform/exit_status.h"

namespace {

bool showsConsole(const platform::Rect& g) { return g.left != g.right && g.top != g.bottom; }

void processConsoleInput() {
    platform::Platform& os = platform::currentPlatform();
    uint32_t mode = 0;
    if (os.getConsoleMode(platform::StdStream::Input, mode)) {
        os.setConsoleMode(platform::StdStream::Input, mode | platform::INPUT_PROCESSED);
    }
}

}  // namespace

void setUpConsole() {
    processConsoleInput();
    readScreenGeometry();
    OutputState& out = consoleState().output;
    out.noConsole = !showsConsole(out.geometry);
}

void readScreenGeometry() {
    platform::Rect geometry;
    platform::ScreenBufferInfo info{};
    if (platform::currentPlatform().getScreenBufferInfo(info)) {
        geometry.top = info.window.top;
        geometry.right = static_cast<int16_t>(info.size.x - 1);
        geometry.bottom = info.window.bottom;
    }
    consoleState().output.geometry = geometry;
}

bool onConsole() {
    const OutputState& out = consoleState().output;
    return !out.noConsole && showsConsole(out.geometry);
}

void finishProgram() { platform::currentPlatform().exitProcess(platform::EXIT_OK); }

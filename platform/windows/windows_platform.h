// The platform on Windows: the console's own calls for the screen buffer, the keyboard and the
// control events, the standard handles as byte streams, and the performance counter.
//
// Its parts live in files of their own: what the program changes in the console and gives back,
// and the window it keeps (console_use), the control events and the endings of the process
// (control_events) and the standard streams (standard_streams). The console's code page is left
// as the user has it; the A calls read and write bytes in it.
#pragma once

#include <windows.h>

#include <vector>

#include "platform/platform.h"
#include "platform/windows/standard_streams.h"

namespace platform {

class WindowsPlatform : public Platform {
public:
    // Takes the standard handles as they are now.
    WindowsPlatform();

    bool getConsoleMode(StdStream stream, uint32_t& mode) override;
    bool setConsoleMode(StdStream stream, uint32_t mode) override;
    bool getScreenBufferInfo(ScreenBufferInfo& info) override;
    bool writeCells(const Cell* cells, int16_t count, Coord at) override;
    bool fillCharacters(uint8_t ch, uint32_t count, Coord at) override;
    bool fillAttributes(uint16_t attribute, uint32_t count, Coord at) override;
    bool scrollBuffer(Rect source, Coord destination, Cell fill) override;
    bool setCursorPosition(Coord at) override;
    bool getCursorInfo(CursorInfo& info) override;
    bool setCursorInfo(const CursorInfo& info) override;
    bool setWindow(Rect window) override;
    void keepShownText() override;
    int peekInput(InputRecord& record) override;
    int readInput(InputRecord& record) override;
    void waitForInput(int timeoutMs) override;
    bool setControlHandler(ControlHandler handler, bool add) override;
    uint16_t virtualKeyChar(uint16_t virtualKey) override;
    CodePage inputCodePage() override;
    bool showsBlockGlyphs() override;
    void beep(uint32_t frequencyHz, uint32_t durationMs) override;
    bool counterFrequency(int64_t& countsPerSecond) override;
    int64_t counterValue() override;
    uint32_t tickCount() override;
    bool writeOutput(const uint8_t* bytes, uint32_t count, uint32_t& written) override;
    int readInputByte() override;
    [[noreturn]] void exitProcess(int status) override;
    [[noreturn]] void exitWithMessage(int status, std::string_view line) override;

private:
    HANDLE handle(StdStream stream) const { return stream == StdStream::Input ? input_ : output_; }

    HANDLE input_;
    HANDLE output_;
    bool inputIsConsole_ = false;
    OutputStream out_;
    InputStream in_;
    std::vector<CHAR_INFO> row_;  // the cells of one writeCells call
};

}  // namespace platform

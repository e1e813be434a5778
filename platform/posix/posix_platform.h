// The platform on a POSIX system: the standard streams, a real terminal as the console, signals
// as control events, and the monotonic clock.
//
// Its parts live in files of their own: the standard streams (standard_streams), the terminal's
// size (window_size), the keys read from the terminal (terminal_keyboard), the terminal's modes
// (terminal_modes) and the signals (signals); the terminal screen that makes no system call is
// platform/terminal's (screen: its grid and renderer). This class joins them into the console the
// program sees.
#pragma once

#include <memory>

#include "platform/platform.h"
#include "platform/posix/standard_streams.h"

namespace platform {

struct TerminalScreen;
struct TerminalKeyboard;
struct WindowSize;

class PosixPlatform : public Platform {
public:
    PosixPlatform();
    ~PosixPlatform() override;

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

    // Sends everything gathered for the terminal and for standard output. Called before anything
    // that may wait, so that the user always sees what was printed.
    void deliverOutput();

private:
    // These run with the output lock held.
    void deliverHeldOutput();
    bool updateTerminalSize();
    void takeSize(WindowSize size);
    void flushScreen();
    void sendScreenOutput();
    void deliverAtEnding();

    bool inputIsTerminal_ = false;
    bool outputIsTerminal_ = false;
    bool drawsScreen_ = false;  // the output is a terminal on which a screen is drawn
    bool sizeKnown_ = false;    // the terminal's size is read and no change was reported since
    uint32_t inputMode_ = 0;
    std::unique_ptr<TerminalScreen> screen_;
    std::unique_ptr<TerminalKeyboard> keyboard_;
    OutputStream out_;  // plain output, and the screen's bytes on their way to the terminal
    InputStream in_;
};

}  // namespace platform

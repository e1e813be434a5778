// The platform layer: everything the program asks of the outside world.
//
// The quiz and the console layer never call the operating system themselves; they call the one
// Platform installed with setPlatform(). The model is a PC text console: a screen buffer of cells
// with a window onto it, a queue of keyboard events, control events (close, Ctrl+C), a tone,
// the standard streams and a monotonic counter. The program runs on its native one
// (nativePlatform): a real terminal on POSIX systems, the real console on Windows; tests install
// an in-memory console.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

enum class StdStream { Output = 0, Input = 1 };

// Input-mode bit: Ctrl+C is handled by the system as a control event instead of a key.
constexpr uint32_t INPUT_PROCESSED = 0x1;

// The names below are our own: the Windows headers define the console's names as macros.

struct Coord {
    int16_t x = 0;
    int16_t y = 0;
};

// The cell at column x, row y, from the ints that cell arithmetic is done in.
constexpr Coord at(int x, int y) { return {static_cast<int16_t>(x), static_cast<int16_t>(y)}; }

// Inclusive rectangle of buffer cells.
struct Rect {
    int16_t left = 0;
    int16_t top = 0;
    int16_t right = 0;
    int16_t bottom = 0;
};

// Light grey on black: what a console shows before anyone sets colours, and what is assumed where
// the console cannot tell.
constexpr uint16_t DEFAULT_ATTRIBUTE = 7;

struct Cell {
    uint8_t ch = ' ';
    uint16_t attribute = DEFAULT_ATTRIBUTE;
};

struct ScreenBufferInfo {
    Coord size;                              // buffer width and height in cells
    Coord cursor;                            // cursor cell, 0-based buffer coordinates
    uint16_t attribute = DEFAULT_ATTRIBUTE;  // current attribute for new cells
    Rect window;                             // the buffer rows and columns the window shows
};

struct CursorInfo {
    uint32_t size = 25;  // percentage of the cell the cursor fills
    bool visible = true;
};

// Control-key state bits of a key event.
namespace key_state {
constexpr uint32_t RightAlt = 0x1;
constexpr uint32_t LeftAlt = 0x2;
constexpr uint32_t RightCtrl = 0x4;
constexpr uint32_t LeftCtrl = 0x8;
constexpr uint32_t Shift = 0x10;
constexpr uint32_t Enhanced = 0x100;  // a key of the cursor block or the keypad's Enter and /
}  // namespace key_state

// Virtual-key codes of the keys the program meets (layout-independent: 'A' is 0x41).
namespace vk {
constexpr uint16_t Back = 0x08;
constexpr uint16_t Tab = 0x09;
constexpr uint16_t Return = 0x0D;
constexpr uint16_t Shift = 0x10;
constexpr uint16_t Control = 0x11;
constexpr uint16_t Alt = 0x12;
constexpr uint16_t Escape = 0x1B;
constexpr uint16_t Space = 0x20;
constexpr uint16_t PageUp = 0x21;
constexpr uint16_t PageDown = 0x22;
constexpr uint16_t End = 0x23;
constexpr uint16_t Home = 0x24;
constexpr uint16_t Left = 0x25;
constexpr uint16_t Up = 0x26;
constexpr uint16_t Right = 0x27;
constexpr uint16_t Down = 0x28;
constexpr uint16_t Insert = 0x2D;
constexpr uint16_t Delete = 0x2E;
constexpr uint16_t Numpad0 = 0x60;
constexpr uint16_t Numpad9 = 0x69;
constexpr uint16_t Multiply = 0x6A;
constexpr uint16_t Add = 0x6B;
constexpr uint16_t Subtract = 0x6D;
constexpr uint16_t Decimal = 0x6E;
constexpr uint16_t Divide = 0x6F;
constexpr uint16_t F1 = 0x70;  // to F12 = 0x7B

constexpr bool isNumpadDigit(uint16_t key) { return key >= Numpad0 && key <= Numpad9; }
}  // namespace vk

// One key going down or up, as a PC keyboard reports it.
struct KeyEvent {
    bool keyDown = true;
    uint16_t repeatCount = 1;
    uint16_t virtualKey = 0;  // a vk code
    uint16_t scanCode = 0;    // PC scan code set 1
    uint8_t character = 0;    // the character byte in code page 437, 0 when the key gives none
    uint32_t controlState = 0;
};

enum class InputKind { Key, Mouse, Focus, Menu, BufferSize };

struct InputRecord {
    InputKind kind = InputKind::Key;
    KeyEvent key;
};

// Console control events.
namespace control_event {
constexpr uint32_t CtrlC = 0;
constexpr uint32_t CtrlBreak = 1;
constexpr uint32_t Close = 2;
constexpr uint32_t Logoff = 5;
constexpr uint32_t Shutdown = 6;
}  // namespace control_event

// Returns true when it handled the event; false leaves it to the default handling, which ends
// the process. Runs on a thread of its own.
using ControlHandler = bool (*)(uint32_t type);

// The character sets that typed text arrives in (the upper half of each code page holds the
// accented letters of Western European languages in its own places). Any other is Other.
enum class CodePage { Cp437, Cp850, Cp1252, Utf8, Other };

class Platform {
public:
    virtual ~Platform() = default;

    // Standard streams and modes. getConsoleMode fails when the stream is not a console.
    virtual bool getConsoleMode(StdStream stream, uint32_t& mode) = 0;
    virtual bool setConsoleMode(StdStream stream, uint32_t mode) = 0;

    // The screen buffer of standard output. All calls fail when it is not a console.
    virtual bool getScreenBufferInfo(ScreenBufferInfo& info) = 0;
    // Stores count cells in one row starting at `at`; the cursor does not move.
    virtual bool writeCells(const Cell* cells, int16_t count, Coord at) = 0;
    // Fill count cells in reading order from `at`, wrapping onto following rows.
    virtual bool fillCharacters(uint8_t ch, uint32_t count, Coord at) = 0;
    virtual bool fillAttributes(uint16_t attribute, uint32_t count, Coord at) = 0;
    // Moves the source rectangle so that its top-left lands on destination; the source cells the
    // destination does not cover become `fill`.
    virtual bool scrollBuffer(Rect source, Coord destination, Cell fill) = 0;
    virtual bool setCursorPosition(Coord at) = 0;
    virtual bool getCursorInfo(CursorInfo& info) = 0;
    virtual bool setCursorInfo(const CursorInfo& info) = 0;
    // Moves the window to show the buffer rows window.top to window.bottom; the window keeps its
    // own columns.
    virtual bool setWindow(Rect window) = 0;
    // Before the screen is cleared: the rows of text the window shows go up into the rows above
    // it, where the user can scroll back to them. A terminal sees the clear in the fills that
    // follow and does so there; the in-memory console keeps nothing.
    virtual void keepShownText() {}

    // The keyboard of standard input. peekInput and readInput return 1 with a record, 0 when
    // none is pending, -1 when the stream is not a console or cannot be read. Neither waits.
    virtual int peekInput(InputRecord& record) = 0;
    virtual int readInput(InputRecord& record) = 0;
    // Blocks until input events may be pending, a control event arrived, or timeoutMs passed
    // (negative: no time limit). Costs no CPU while it waits.
    virtual void waitForInput(int timeoutMs) = 0;
    virtual bool setControlHandler(ControlHandler handler, bool add) = 0;
    // The unshifted character a virtual key gives on its own, 0 for keys without one.
    virtual uint16_t virtualKeyChar(uint16_t virtualKey) = 0;

    // Character sets. The code page of the bytes a typed answer arrives in: at a console the one
    // its keys' characters come in; redirected input is taken as UTF-8, the usual text file
    // today (the reader of the bytes falls back to code page 437 where they are not UTF-8).
    virtual CodePage inputCodePage() = 0;
    // Whether the screen shows code page 437's block glyphs (full block 0xDB, light shade 0xB0) as
    // such; false when standard output is not a console.
    virtual bool showsBlockGlyphs() = 0;

    // Sound and time.
    virtual void beep(uint32_t frequencyHz, uint32_t durationMs) = 0;
    virtual bool counterFrequency(int64_t& countsPerSecond) = 0;
    virtual int64_t counterValue() = 0;
    virtual uint32_t tickCount() = 0;

    // A standard stream that fails ends the program, terminal restored, so the caller never sees
    // the failure: output whose reader is gone (a closed pipe) by that signal, as it ends any
    // filter; any other failure with its failureMessage (failure_message.h) on standard error
    // and status 1.
    //
    // Standard output as a byte stream; `written` may be less than count.
    virtual bool writeOutput(const uint8_t* bytes, uint32_t count, uint32_t& written) = 0;
    // The next byte of the buffered standard-input stream, or -1 at its end. Everything written
    // before is visible to the other end by the time it blocks.
    virtual int readInputByte() = 0;
    // Ends the process with its terminal restored and all output delivered.
    [[noreturn]] virtual void exitProcess(int status) = 0;
    // Ends it the same way, and then, with the terminal the user's again, writes `line` (without
    // its line end) on standard error.
    [[noreturn]] virtual void exitWithMessage(int status, std::string_view line) = 0;
};

Platform& currentPlatform();
void setPlatform(Platform* platform);

// The platform this program was built for, made on first use.
Platform& nativePlatform();

}  // namespace platform

// The POSIX platform: a terminal as the console, the standard streams, signals and the clock.
#include "platform/posix/posix_platform.h"

#include <fcntl.h>
#include <langinfo.h>
#include <strings.h>
#include <termios.h>
#include <unistd.h>

#include <poll.h>
#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

#include "platform/failure_message.h"
#include "platform/keyboard_layout.h"
#include "platform/posix/signals.h"
#include "platform/posix/terminal_keyboard.h"
#include "platform/posix/terminal_modes.h"
#include "platform/posix/window_size.h"
#include "platform/terminal/glyphs.h"
#include "platform/terminal/screen.h"
#include "platform/terminal/sequences.h"

namespace platform {
namespace {

// How long an ending waits for a reader to take more of the gathered output.
constexpr int DELIVERY_WAIT_MS = 2000;
// How often a program in the background looks whether it is back in the foreground.
constexpr int FOREGROUND_CHECK_MS = 200;
// The terminal type that moves no cursor.
constexpr std::string_view DUMB_TERMINAL = "dumb";

// A terminal that is not the program's controlling terminal (a program started under setsid) is
// read and written as a plain stream: its Ctrl+C cannot reach the program, so raw mode there
// would leave the user no way out.
bool isControllingTerminal(int fd) { return isatty(fd) == 1 && tcgetpgrp(fd) != -1; }

// TERM=dumb declares a terminal that can only write lines (an editor's shell buffer, a serial
// console, some CI logs): it is written as a one-row terminal is. An unset or empty TERM declares
// nothing and is most often a terminal like any other (a container's shell, `env -i`), so the
// screen is drawn there as on any terminal.
bool declaresNoCursor() {
    const char* term = std::getenv("TERM");
    return term != nullptr && std::string_view(term) == DUMB_TERMINAL;
}

bool localeIsUtf8() {
    const char* charset = nl_langinfo(CODESET);
    return strcasecmp(charset, "UTF-8") == 0 || strcasecmp(charset, "UTF8") == 0;
}

}  // namespace

Platform& nativePlatform() {
    static PosixPlatform posix;
    return posix;
}

// Before anything is opened, the closed standard streams are taken, so that no pipe the program
// opens becomes one of them by chance.
PosixPlatform::PosixPlatform() : keyboard_(std::make_unique<TerminalKeyboard>()) {
    occupyClosedStreams();
    inputIsTerminal_ = isControllingTerminal(STDIN_FILENO);
    outputIsTerminal_ = isControllingTerminal(STDOUT_FILENO);
    drawsScreen_ = outputIsTerminal_ && !declaresNoCursor();
    out_.toTerminal = outputIsTerminal_;
    out_.utf8 = localeIsUtf8();
    screen_ = std::make_unique<TerminalScreen>(
        newTerminalScreen({out_.utf8, drawsScreen_ ? lineFeedReturnsCarriage : nullptr}));
    termios current{};
    if (inputIsTerminal_ && tcgetattr(STDIN_FILENO, &current) == 0 && (current.c_lflag & ISIG) != 0) {
        inputMode_ = INPUT_PROCESSED;
    }
    // Without the handlers an ending would leave the terminal raw: the program does not start.
    const bool handled = installEndingHandlers([this] { deliverAtEnding(); });
    if (!handled && (inputIsTerminal_ || outputIsTerminal_)) endWithFailure("cannot set up signal handling", errno);
}

PosixPlatform::~PosixPlatform() = default;

// --- standard streams and modes ---

bool PosixPlatform::getConsoleMode(StdStream stream, uint32_t& mode) {
    const bool input = stream == StdStream::Input;
    mode = input ? inputMode_ : 0;
    return input ? inputIsTerminal_ : outputIsTerminal_;
}

bool PosixPlatform::setConsoleMode(StdStream stream, uint32_t mode) {
    if (stream == StdStream::Output) return outputIsTerminal_;
    const std::lock_guard lock(outputLock());  // a resumption on the signal thread reads the modes
    if (!inputIsTerminal_ || !enterRawMode((mode & INPUT_PROCESSED) != 0)) return false;
    inputMode_ = mode;
    return true;
}

void PosixPlatform::deliverOutput() {
    const std::lock_guard lock(outputLock());
    deliverHeldOutput();
}

// With the output lock held.
void PosixPlatform::deliverHeldOutput() {
    flushScreen();
    flushOutput(out_);
}

// Files and pipes get the exact bytes.
bool PosixPlatform::writeOutput(const uint8_t* bytes, uint32_t count, uint32_t& written) {
    const std::lock_guard lock(outputLock());
    gatherOutput(out_, bytes, count);
    if (outputIsTerminal_ && count > 0) noteLineOpen(bytes[count - 1] != sequences::LF);
    written = count;
    return true;
}

// Before a read that may wait, the user sees what was printed.
int PosixPlatform::readInputByte() {
    if (inputNeedsRead(in_)) deliverOutput();
    return takeInputByte(in_);
}

void PosixPlatform::exitProcess(int status) {
    const std::lock_guard lock(outputLock());
    deliverHeldOutput();
    restoreTerminal();
    _exit(status);
}

void PosixPlatform::exitWithMessage(int status, std::string_view line) {
    const std::lock_guard lock(outputLock());
    deliverHeldOutput();
    restoreTerminal();
    const std::string text = std::string(line) + "\n";
    writeWithin(STDERR_FILENO, text.data(), text.size(), DELIVERY_WAIT_MS);
    _exit(status);
}

// --- output at an ending by a signal ---

// On the signal thread, with the output lock held: the main thread is neither gathering nor
// writing. A terminal that is not held belongs to another job and gets nothing.
void PosixPlatform::deliverAtEnding() {
    if (outputIsTerminal_ && !terminalHeld()) return;
    writeWithin(STDOUT_FILENO, out_.pending.data(), out_.pending.size(), DELIVERY_WAIT_MS);
}

// --- the terminal as the screen buffer ---

// Takes the terminal's size when it may have changed: at the first look, after SIGWINCH reported
// a change, and after the terminal was taken back (a window resized while another job had the
// terminal sent this program no signal). Otherwise the size learnt last holds, so that drawing
// asks the terminal nothing. A window that shrank and grew again meanwhile is taken at its
// smallest first.
bool PosixPlatform::updateTerminalSize() {
    WindowSize smallest;
    const bool reported = takeSmallestWindow(smallest);
    if (sizeKnown_ && !reported) return true;
    WindowSize now;
    if (!readWindowSize(now)) return false;
    if (reported) takeSize(smallest);
    takeSize(now);
    sizeKnown_ = true;
    return true;
}

// Bytes made for the old size go out first, while the terminal's rows are still where they were
// made for.
void PosixPlatform::takeSize(WindowSize size) {
    if (isTerminalSize(*screen_, size.columns, size.rows)) return;
    sendScreenOutput();
    takeTerminalSize(*screen_, size.columns, size.rows);
}

bool PosixPlatform::getScreenBufferInfo(ScreenBufferInfo& info) {
    if (!drawsScreen_) return false;
    const std::lock_guard lock(outputLock());  // a new size sends what was made for the old one
    if (!updateTerminalSize()) return false;
    const Coord size = gridSize(*screen_);
    info.size = size;
    info.cursor = consoleCursor(*screen_);
    info.attribute = DEFAULT_ATTRIBUTE;  // colours are the terminal's own: none is ever drawn
    info.window = {0, 0, static_cast<int16_t>(size.x - 1), static_cast<int16_t>(size.y - 1)};
    return true;
}

bool PosixPlatform::writeCells(const Cell* cells, int16_t count, Coord at) {
    return drawsScreen_ && storeCells(*screen_, cells, count, at);
}

bool PosixPlatform::fillCharacters(uint8_t ch, uint32_t count, Coord at) {
    return drawsScreen_ && fillCells(*screen_, ch, count, at);
}

bool PosixPlatform::fillAttributes(uint16_t, uint32_t, Coord at) { return drawsScreen_ && inside(*screen_, at); }

bool PosixPlatform::scrollBuffer(Rect source, Coord destination, Cell fill) {
    return drawsScreen_ && scrollCells(*screen_, source, destination, fill.ch);
}

bool PosixPlatform::setCursorPosition(Coord at) { return drawsScreen_ && moveCursor(*screen_, at); }

bool PosixPlatform::getCursorInfo(CursorInfo& info) {
    if (!drawsScreen_) return false;
    info = cursorInfo(*screen_);
    return true;
}

bool PosixPlatform::setCursorInfo(const CursorInfo& info) {
    if (!drawsScreen_) return false;
    showCursor(*screen_, info);
    return true;
}

bool PosixPlatform::setWindow(Rect window) { return drawsScreen_ && windowFits(*screen_, window); }

// Everything drawn since the last flush goes out in one write, with the output lock held. Once the program has drawn, a
// change of the window's size is followed even when nothing else changed; before, the screen is
// left alone (with no console it is never drawn). A terminal that draws no screen is still taken
// back when the program is found in the foreground.
void PosixPlatform::flushScreen() {
    TerminalScreen& screen = *screen_;
    if (!outputIsTerminal_ || !regainTerminal()) return;
    const bool redraw = takeRedrawRequest();
    if (!drawsScreen_) return;
    if (redraw) {
        forgetTerminalContent(screen);
        sizeKnown_ = false;
    }
    if (followsWindowSize(screen)) updateTerminalSize();
    drawTerminalScreen(screen);
    sendScreenOutput();
}

// A terminal too small to show the grid gets nothing until it is larger again. The restore code
// learns of a hidden cursor before it is hidden and of a shown one after it shows. A change of
// size sends from wherever the console asks for the size, so the output is taken here: one writer
// at a time (the output lock is held), and a terminal given back (suspended, or at an ending) gets
// nothing, as it is drawn anew once taken again.
void PosixPlatform::sendScreenOutput() {
    TerminalScreen& screen = *screen_;
    if (!terminalHeld()) dropOutput(screen);
    if (!hasOutput(screen)) return;
    noteRowBelowText(rowBelowText(screen));
    const bool hidden = terminalCursorHidden(screen);
    if (hidden) noteCursorHidden(true);
    takeOutput(screen, out_.pending);
    flushOutput(out_);
    if (!hidden) noteCursorHidden(false);
}

// --- the keyboard and control events ---

int PosixPlatform::peekInput(InputRecord& record) {
    TerminalKeyboard& keyboard = *keyboard_;
    if (!inputIsTerminal_) return -1;
    if (keyboard.records.empty() && terminalHeld()) refillRecords(keyboard);
    if (keyboard.records.empty()) return keyboard.inputEnded ? -1 : 0;
    record = keyboard.records.front();
    return 1;
}

int PosixPlatform::readInput(InputRecord& record) {
    const int result = peekInput(record);
    if (result == 1) keyboard_->records.pop_front();
    return result;
}

void PosixPlatform::waitForInput(int timeoutMs) {
    deliverOutput();
    TerminalKeyboard& keyboard = *keyboard_;
    if (!keyboard.records.empty()) return;
    // In the background the terminal is not watched; the wait ends now and then to see whether
    // the program is back in the foreground.
    const bool held = terminalHeld();
    const bool watchInput = inputIsTerminal_ && !keyboard.inputEnded && held;
    std::array<pollfd, 2> watched{{{wakeDescriptor(), POLLIN, 0}, {watchInput ? STDIN_FILENO : -1, POLLIN, 0}}};
    int limit = waitLimit(keyboard, timeoutMs);
    if (!held && (limit < 0 || limit > FOREGROUND_CHECK_MS)) limit = FOREGROUND_CHECK_MS;
    poll(watched.data(), watched.size(), limit);
    if (watched[0].revents & POLLIN) drainWakeups();
    if (watched[1].revents != 0) keyboard.inputReady = true;  // bytes, or the hang-up that the read finds
}

bool PosixPlatform::setControlHandler(ControlHandler handler, bool add) {
    setSignalControlHandler(handler, add);
    return true;
}

uint16_t PosixPlatform::virtualKeyChar(uint16_t virtualKey) { return unshiftedCharacter(virtualKey); }

// --- character sets ---

// The terminal decoder hands over typed characters as code page 437 bytes, whatever the
// terminal sends.
CodePage PosixPlatform::inputCodePage() { return inputIsTerminal_ ? CodePage::Cp437 : CodePage::Utf8; }

// The grid's cells reach the terminal as their glyphs only in a UTF-8 locale.
bool PosixPlatform::showsBlockGlyphs() { return outputIsTerminal_ && out_.utf8; }

// --- sound and time ---

// The terminal's bell is the tone; the wait keeps its length. With output that is not a terminal
// the bell is left out, so that no stray byte reaches a file.
void PosixPlatform::beep(uint32_t, uint32_t durationMs) {
    {
        const std::lock_guard lock(outputLock());  // an ending delivers the gathered bytes
        if (drawsScreen_) {
            ringBell(*screen_);
        } else if (outputIsTerminal_) {
            out_.pending.push_back(sequences::BEL);
        }
    }
    deliverOutput();
    std::this_thread::sleep_for(std::chrono::milliseconds(durationMs));
}

bool PosixPlatform::counterFrequency(int64_t& countsPerSecond) {
    countsPerSecond = std::chrono::steady_clock::period::den / std::chrono::steady_clock::period::num;
    return true;
}

int64_t PosixPlatform::counterValue() { return std::chrono::steady_clock::now().time_since_epoch().count(); }

uint32_t PosixPlatform::tickCount() {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

}  // namespace platform

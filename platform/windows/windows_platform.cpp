// The Windows platform: each operation done with the console's own calls.
#include "platform/windows/windows_platform.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string_view>

#include "platform/keyboard_layout.h"
#include "platform/windows/console_use.h"
#include "platform/windows/control_events.h"

namespace platform {

// The platform's names are our own, so that they compile beside <windows.h>; their values are the
// console's, and every member below passes them through unchanged.
static_assert(INPUT_PROCESSED == ENABLE_PROCESSED_INPUT);
static_assert(key_state::RightAlt == RIGHT_ALT_PRESSED && key_state::LeftAlt == LEFT_ALT_PRESSED &&
              key_state::RightCtrl == RIGHT_CTRL_PRESSED && key_state::LeftCtrl == LEFT_CTRL_PRESSED &&
              key_state::Shift == SHIFT_PRESSED && key_state::Enhanced == ENHANCED_KEY);
static_assert(control_event::CtrlC == CTRL_C_EVENT && control_event::CtrlBreak == CTRL_BREAK_EVENT &&
              control_event::Close == CTRL_CLOSE_EVENT && control_event::Logoff == CTRL_LOGOFF_EVENT &&
              control_event::Shutdown == CTRL_SHUTDOWN_EVENT);
static_assert(vk::Back == VK_BACK && vk::Tab == VK_TAB && vk::Return == VK_RETURN && vk::Shift == VK_SHIFT &&
              vk::Control == VK_CONTROL && vk::Alt == VK_MENU && vk::Escape == VK_ESCAPE && vk::Space == VK_SPACE &&
              vk::PageUp == VK_PRIOR && vk::PageDown == VK_NEXT && vk::End == VK_END && vk::Home == VK_HOME &&
              vk::Left == VK_LEFT && vk::Up == VK_UP && vk::Right == VK_RIGHT && vk::Down == VK_DOWN &&
              vk::Insert == VK_INSERT && vk::Delete == VK_DELETE && vk::Numpad0 == VK_NUMPAD0 &&
              vk::Numpad9 == VK_NUMPAD9 && vk::Multiply == VK_MULTIPLY && vk::Add == VK_ADD &&
              vk::Subtract == VK_SUBTRACT && vk::Decimal == VK_DECIMAL && vk::Divide == VK_DIVIDE && vk::F1 == VK_F1);

namespace {

struct RecordKind {
    WORD eventType;
    InputKind kind;
};
constexpr std::array<RecordKind, 5> RECORD_KINDS{{
    {KEY_EVENT, InputKind::Key},
    {MOUSE_EVENT, InputKind::Mouse},
    {FOCUS_EVENT, InputKind::Focus},
    {MENU_EVENT, InputKind::Menu},
    {WINDOW_BUFFER_SIZE_EVENT, InputKind::BufferSize},
}};

struct KnownCodePage {
    UINT number;
    CodePage page;
};
// The console input code pages whose accented letters are known; 858 is 850 with the euro sign.
constexpr std::array<KnownCodePage, 5> KNOWN_CODE_PAGES{{
    {437, CodePage::Cp437},
    {850, CodePage::Cp850},
    {858, CodePage::Cp850},
    {1252, CodePage::Cp1252},
    {CP_UTF8, CodePage::Utf8},
}};

// Whether the byte stands for the glyph in the code page, as the system converts it.
bool showsGlyph(UINT codePage, char byte, wchar_t glyph) {
    wchar_t shown = 0;
    return MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, &byte, 1, &shown, 1) == 1 && shown == glyph;
}

COORD toNative(Coord at) { return {at.x, at.y}; }
SMALL_RECT toNative(Rect rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }
Coord fromNative(COORD at) { return {at.X, at.Y}; }
Rect fromNative(const SMALL_RECT& rect) { return {rect.Left, rect.Top, rect.Right, rect.Bottom}; }

CHAR_INFO toNative(Cell cell) {
    CHAR_INFO info{};
    info.Char.AsciiChar = static_cast<CHAR>(cell.ch);
    info.Attributes = cell.attribute;
    return info;
}

// Records of a kind the console does not document are passed on as menu events, which the
// keyboard layer drops like every record that is not a key.
InputRecord fromNative(const INPUT_RECORD& native) {
    InputRecord record;
    const auto kind = std::ranges::find(RECORD_KINDS, native.EventType, &RecordKind::eventType);
    record.kind = kind != RECORD_KINDS.end() ? kind->kind : InputKind::Menu;
    if (record.kind != InputKind::Key) return record;
    const KEY_EVENT_RECORD& key = native.Event.KeyEvent;
    record.key.keyDown = key.bKeyDown != 0;
    record.key.repeatCount = key.wRepeatCount;
    record.key.virtualKey = key.wVirtualKeyCode;
    record.key.scanCode = key.wVirtualScanCode;
    record.key.character = static_cast<uint8_t>(key.uChar.AsciiChar);
    record.key.controlState = key.dwControlKeyState;
    return record;
}

}  // namespace

Platform& nativePlatform() {
    static WindowsPlatform windows;
    return windows;
}

WindowsPlatform::WindowsPlatform() : input_(GetStdHandle(STD_INPUT_HANDLE)), output_(GetStdHandle(STD_OUTPUT_HANDLE)) {
    out_.handle = output_;
    in_.handle = input_;
    DWORD mode = 0;
    inputIsConsole_ = GetConsoleMode(input_, &mode) != 0;
}

// --- standard handles and modes ---

bool WindowsPlatform::getConsoleMode(StdStream stream, uint32_t& mode) {
    DWORD found = 0;
    const bool console = GetConsoleMode(handle(stream), &found) != 0;
    mode = found;
    return console;
}

bool WindowsPlatform::setConsoleMode(StdStream stream, uint32_t mode) {
    if (stream == StdStream::Input) return changeInputMode(input_, mode);
    return SetConsoleMode(output_, mode) != 0;
}

// --- the screen buffer of standard output ---

bool WindowsPlatform::getScreenBufferInfo(ScreenBufferInfo& info) {
    CONSOLE_SCREEN_BUFFER_INFO native{};
    if (!readProgramScreen(output_, native)) return false;
    info.size = fromNative(native.dwSize);
    info.cursor = fromNative(native.dwCursorPosition);
    info.attribute = native.wAttributes;
    info.window = fromNative(native.srWindow);
    return true;
}

bool WindowsPlatform::writeCells(const Cell* cells, int16_t count, Coord at) {
    const ConsoleHold hold;
    if (!hold.ours()) return false;
    if (count < 1) return count == 0;
    row_.resize(static_cast<size_t>(count));
    std::transform(cells, cells + count, row_.begin(), [](Cell cell) { return toNative(cell); });
    const int right = std::min<int>(at.x + count - 1, std::numeric_limits<SHORT>::max());
    SMALL_RECT target{at.x, at.y, static_cast<SHORT>(right), at.y};
    return WriteConsoleOutputA(output_, row_.data(), COORD{count, 1}, COORD{0, 0}, &target) != 0;
}

bool WindowsPlatform::fillCharacters(uint8_t ch, uint32_t count, Coord at) {
    const ConsoleHold hold;
    if (!hold.ours()) return false;
    DWORD written = 0;
    return FillConsoleOutputCharacterA(output_, static_cast<CHAR>(ch), count, toNative(at), &written) != 0;
}

bool WindowsPlatform::fillAttributes(uint16_t attribute, uint32_t count, Coord at) {
    const ConsoleHold hold;
    if (!hold.ours()) return false;
    DWORD written = 0;
    return FillConsoleOutputAttribute(output_, attribute, count, toNative(at), &written) != 0;
}

bool WindowsPlatform::scrollBuffer(Rect source, Coord destination, Cell fill) {
    const ConsoleHold hold;
    if (!hold.ours()) return false;
    const SMALL_RECT from = toNative(source);
    const CHAR_INFO blank = toNative(fill);
    return ScrollConsoleScreenBufferA(output_, &from, nullptr, toNative(destination), &blank) != 0;
}

bool WindowsPlatform::setCursorPosition(Coord at) { return placeProgramCursor(output_, toNative(at)); }

bool WindowsPlatform::getCursorInfo(CursorInfo& info) {
    CONSOLE_CURSOR_INFO native{};
    if (GetConsoleCursorInfo(output_, &native) == 0) return false;
    info.size = native.dwSize;
    info.visible = native.bVisible != 0;
    return true;
}

bool WindowsPlatform::setCursorInfo(const CursorInfo& info) {
    return setProgramCursorInfo(output_, CONSOLE_CURSOR_INFO{info.size, info.visible ? TRUE : FALSE});
}

// A window narrower than the buffer keeps the width and the columns the user gave it: asking for
// the buffer's width would widen the window on the screen, or be refused.
bool WindowsPlatform::setWindow(Rect window) { return moveProgramWindow(output_, window.top, window.bottom); }

void WindowsPlatform::keepShownText() { keepShownTextAbove(output_); }

// --- the keyboard and control events ---

int WindowsPlatform::peekInput(InputRecord& record) {
    INPUT_RECORD native{};
    DWORD count = 0;
    if (PeekConsoleInputA(input_, &native, 1, &count) == 0) return -1;
    if (count == 0) return 0;
    record = fromNative(native);
    return 1;
}

// ReadConsoleInputA waits when the queue is empty, so it is called only for a record that is there.
int WindowsPlatform::readInput(InputRecord& record) {
    const int pending = peekInput(record);
    if (pending != 1) return pending;
    INPUT_RECORD native{};
    DWORD count = 0;
    if (ReadConsoleInputA(input_, &native, 1, &count) == 0) return -1;
    if (count == 0) return 0;
    record = fromNative(native);
    return 1;
}

// The console input handle is signalled while records are pending; the control routine signals
// its event after every control event.
void WindowsPlatform::waitForInput(int timeoutMs) {
    flushOutput(out_);
    if (inputIsConsole_) keepProgramInputMode();
    const std::array<HANDLE, 2> handles{controlEventSignal(), input_};
    const DWORD watched = inputIsConsole_ ? 2 : 1;
    WaitForMultipleObjects(watched, handles.data(), FALSE, timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs));
}

bool WindowsPlatform::setControlHandler(ControlHandler handler, bool add) {
    return setProgramControlHandler(handler, add);
}

// The US layout's character, from the program's own table: asking the user's layout would load
// user32.dll, and a console program that loads it is no longer sent the log-off and shut-down
// events. On another layout only Alt with a key whose character differs from the US key's (the
// digit row of AZERTY, say) tells the difference: it gives that character instead of an extended
// key.
uint16_t WindowsPlatform::virtualKeyChar(uint16_t virtualKey) { return unshiftedCharacter(virtualKey); }

// --- character sets ---

// The A calls read the keys' characters in the console's input code page.
CodePage WindowsPlatform::inputCodePage() {
    if (!inputIsConsole_) return CodePage::Utf8;
    const auto known = std::ranges::find(KNOWN_CODE_PAGES, GetConsoleCP(), &KnownCodePage::number);
    return known != KNOWN_CODE_PAGES.end() ? known->page : CodePage::Other;
}

// The cells are shown in the console's output code page: the OEM pages of Western Europe keep
// code page 437's blocks in their places, others (1252, UTF-8) do not.
bool WindowsPlatform::showsBlockGlyphs() {
    DWORD mode = 0;
    if (GetConsoleMode(output_, &mode) == 0) return false;
    const UINT page = GetConsoleOutputCP();
    return showsGlyph(page, '\xDB', L'\u2588') && showsGlyph(page, '\xB0', L'\u2591');
}

// --- sound and time ---

void WindowsPlatform::beep(uint32_t frequencyHz, uint32_t durationMs) {
    flushOutput(out_);
    Beep(frequencyHz, durationMs);
}

bool WindowsPlatform::counterFrequency(int64_t& countsPerSecond) {
    LARGE_INTEGER frequency{};
    const bool available = QueryPerformanceFrequency(&frequency) != 0;
    countsPerSecond = frequency.QuadPart;
    return available;
}

int64_t WindowsPlatform::counterValue() {
    LARGE_INTEGER count{};
    QueryPerformanceCounter(&count);
    return count.QuadPart;
}

uint32_t WindowsPlatform::tickCount() { return GetTickCount(); }

// --- standard output and input as streams ---

bool WindowsPlatform::writeOutput(const uint8_t* bytes, uint32_t count, uint32_t& written) {
    gatherOutput(out_, bytes, count);
    written = count;
    return true;
}

// Everything printed reaches the other end before the read can block.
int WindowsPlatform::readInputByte() {
    if (in_.position == in_.bytes.size() && !in_.ended) flushOutput(out_);
    return takeInputByte(in_);
}

void WindowsPlatform::exitProcess(int status) {
    flushOutput(out_);
    endProcess(static_cast<unsigned>(status));
}

void WindowsPlatform::exitWithMessage(int status, std::string_view line) {
    flushOutput(out_);
    endWithMessage(static_cast<unsigned>(status), line);
}

}  // namespace platform

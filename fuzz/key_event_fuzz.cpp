// Any key events and console control events through the keyboard layer, with polls in between.
// Each event may add at most one key, of a code the key tables can give. Queued events wait in the
// console's queue while the ring is full and none of them is lost; keys appended to a full ring
// drop the oldest. Keys come out oldest first as texts of one byte, or 255 and an extended code.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

#include "console/console_state.h"
#include "console/key_tables.h"
#include "console/keys.h"
#include "console/keys_internal.h"
#include "fuzz/table_keys.h"
#include "platform/testing/memory_console.h"

namespace {

using platform::KeyEvent;

// Takes the fields of the events from the input, little-endian, zero past its end.
struct Reader {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t pos = 0;

    bool done() const { return pos >= size; }
    uint8_t byte() { return pos < size ? data[pos++] : 0; }
    uint16_t word() {
        const uint16_t low = byte();
        return static_cast<uint16_t>(low | byte() << 8);
    }
    uint32_t dword() {
        const uint32_t low = word();
        return low | static_cast<uint32_t>(word()) << 16;
    }
};

// The keys the ring should hold: everything appended, the newest KEY_BUFFER_SLOTS - 1 of them.
struct Expected {
    std::deque<KeyCode> keys;
    uint32_t writeIndex = 0;

    // The key appended since the last look, read off the ring: at most one, of a table code.
    std::optional<KeyCode> appended() {
        const KeyBuffer& buffer = consoleState().keyboard.buffer;
        if (buffer.writeIndex == writeIndex) return std::nullopt;
        const KeyCode code = buffer.codes[writeIndex];
        writeIndex = (writeIndex + 1) % KEY_BUFFER_SLOTS;
        if (buffer.writeIndex != writeIndex || !isTableKey(code)) __builtin_trap();
        keys.push_back(code);
        if (keys.size() > KEY_BUFFER_SLOTS - 1) keys.pop_front();
        return code;
    }

    bool ringFull() const { return keys.size() == KEY_BUFFER_SLOTS - 1; }
};

KeyEvent eventOf(Reader& in, uint8_t op) {
    KeyEvent event;
    event.keyDown = (op & 4) != 0;
    event.repeatCount = in.word();
    event.virtualKey = in.word();
    event.scanCode = in.word();
    event.character = in.byte();
    event.controlState = in.dword();
    return event;
}

// A key-down that gives a key adds that key. Records of other kinds and queued key-downs that
// repeat 0 times are dropped unseen. Anything else adds at most the character composed on the
// keypad.
void checkAdded(const platform::InputRecord& record, bool queued, std::optional<KeyCode> added) {
    const KeyEvent& event = record.key;
    if (queued && (record.kind != platform::InputKind::Key || (event.keyDown && event.repeatCount == 0))) {
        if (added) __builtin_trap();
    } else if (event.keyDown && lookupKeyCode(event) != NO_KEY) {
        if (added != lookupKeyCode(event)) __builtin_trap();
    } else if (added && *added > 255) {
        __builtin_trap();
    }
}

// One event straight to the translation, or queued as the console queues it, in a record of any
// kind, and drained by a look at the keys unless the ring is full.
void keyEvent(Reader& in, uint8_t op, platform::MemoryConsole& console, Expected& expected) {
    const platform::InputRecord record{static_cast<platform::InputKind>((op >> 4) % 5), eventOf(in, op)};
    const KeyCode code = lookupKeyCode(record.key);
    if (code != NO_KEY && !isTableKey(code)) __builtin_trap();
    if ((op & 8) == 0) {
        translateKeyEvent(record.key);
        checkAdded({platform::InputKind::Key, record.key}, false, expected.appended());
        return;
    }
    // A full ring takes no record, so that no queued key pushes out an older one; a ring with room
    // takes every record.
    const bool ringFull = expected.ringFull();
    console.pendingInput.push_back(record);
    keyAvailable();
    if (console.pendingInput.empty() == ringFull) __builtin_trap();
    if (!ringFull) {
        checkAdded(record, true, expected.appended());
    } else if (expected.appended()) {
        __builtin_trap();
    }
}

// Close, log-off and shut-down become Alt+F4; every other control event is declined.
void controlEvent(Reader& in, Expected& expected) {
    const uint32_t type = in.dword();
    const bool close = type == platform::control_event::Close || type == platform::control_event::Logoff ||
                       type == platform::control_event::Shutdown;
    if (onConsoleControl(type) != close) __builtin_trap();
    if (expected.appended() != (close ? std::optional(KEY_ALT_F4) : std::nullopt)) __builtin_trap();
}

// The oldest expected key, as its text; the empty text when none is left. The slot it frees takes
// queued records until one of them adds a key, so only the last record taken may have.
void takeKey(platform::MemoryConsole& console, Expected& expected) {
    const std::deque<platform::InputRecord> queued = console.pendingInput;
    const Text text = pollKey();
    if (expected.keys.empty()) {
        if (!text.empty() || !queued.empty()) __builtin_trap();
        return;
    }
    const KeyCode code = expected.keys.front();
    expected.keys.pop_front();
    const Text want = code <= 255 ? Text(1, static_cast<char>(code)) : Text{'\xFF', static_cast<char>(code >> 8)};
    if (text != want) __builtin_trap();
    const size_t taken = queued.size() - console.pendingInput.size();
    const std::optional<KeyCode> added = expected.appended();
    if (added && taken == 0) __builtin_trap();
    for (size_t i = 0; i < taken; ++i) checkAdded(queued[i], true, i + 1 == taken ? added : std::nullopt);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    resetConsoleState();
    platform::MemoryConsole console(80, 25, 25);
    platform::setPlatform(&console);
    Reader in{data, size};
    Expected expected;
    while (!in.done()) {
        const uint8_t op = in.byte();
        switch (op % 4) {
            case 0:
            case 1:
                keyEvent(in, op, console, expected);
                break;
            case 2:
                controlEvent(in, expected);
                break;
            default:
                for (int n = in.byte() % 16; n > 0; --n) takeKey(console, expected);
                break;
        }
    }
    // All keys out, the queued ones after the ring's, oldest first, then nothing.
    while (!expected.keys.empty()) takeKey(console, expected);
    takeKey(console, expected);
    return 0;
}

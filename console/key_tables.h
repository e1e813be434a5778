// The PC keyboard's extended key codes, by scan code and modifier column.
#pragma once

#include <array>
#include <cstdint>

#include "console/text.h"
#include "platform/keyboard_layout.h"

// A key takes the column of the first modifier held, in the order Alt, Ctrl, Shift.
enum KeyColumn : uint8_t { NORMAL_COLUMN, SHIFT_COLUMN, CTRL_COLUMN, ALT_COLUMN };
constexpr int KEY_COLUMNS = 4;

constexpr KeyCode extendedKey(uint8_t code) { return code * 256 + 255; }

// Keys by name: the control characters the line editor acts on, and extended keys. A cursor key's
// extended code is its scan code.
constexpr KeyCode KEY_BACKSPACE = '\b';
constexpr KeyCode KEY_TAB = '\t';
constexpr KeyCode KEY_CTRL_ENTER = '\n';
constexpr KeyCode KEY_ENTER = '\r';
constexpr KeyCode KEY_ESC = 0x1B;
constexpr KeyCode KEY_HOME = extendedKey(platform::scan_code::Home);
constexpr KeyCode KEY_UP = extendedKey(platform::scan_code::Up);
constexpr KeyCode KEY_PAGE_UP = extendedKey(platform::scan_code::PageUp);
constexpr KeyCode KEY_LEFT = extendedKey(platform::scan_code::Left);
constexpr KeyCode KEY_RIGHT = extendedKey(platform::scan_code::Right);
constexpr KeyCode KEY_END = extendedKey(platform::scan_code::End);
constexpr KeyCode KEY_DOWN = extendedKey(platform::scan_code::Down);
constexpr KeyCode KEY_PAGE_DOWN = extendedKey(platform::scan_code::PageDown);
constexpr KeyCode KEY_INSERT = extendedKey(platform::scan_code::Insert);
constexpr KeyCode KEY_DELETE = extendedKey(platform::scan_code::Delete);
// What a request to close the console, log off or shut down becomes.
constexpr KeyCode KEY_ALT_F4 = extendedKey(107);

// The extended code of each key of scan code set 1 (0 to 88) per column; 0 where it has none.
constexpr int SCAN_CODE_ROWS = 89;
using ScanCodeRow = std::array<uint8_t, KEY_COLUMNS>;
extern const std::array<ScanCodeRow, SCAN_CODE_ROWS> ScanCodeTable;

// The keys that report themselves as enhanced, and the key each gives per column.
struct EnhancedKey {
    uint16_t scanCode;
    std::array<KeyCode, KEY_COLUMNS> codes;
};
extern const std::array<EnhancedKey, 12> EnhancedKeyTable;

// The US PC keyboard: which key types which character, what each key gives on its own, and the
// scan codes of the keypad, the function keys and Tab, Enter and /. The terminal's key decoder,
// the in-memory console and the keyboard layer's tables describe keys with it.
#pragma once

#include <array>
#include <cstdint>

#include "platform/platform.h"

namespace platform {

// Where a character sits on the keyboard.
struct KeyPosition {
    uint16_t virtualKey = 0;  // 0: no key types this character
    uint16_t scanCode = 0;
    bool shifted = false;  // typed with Shift held
};

// Scan codes (set 1) of the keypad's keys. The cursor block's keys copy the keypad key that doubles
// as them: the same scan code, reported as enhanced. The keypad's Enter and / copy the typing keys'
// the same way; those and Tab, whose Shift+Tab the terminal sends as a sequence of its own, are
// named here too.
namespace scan_code {
constexpr uint16_t Tab = 15;
constexpr uint16_t Enter = 28;
constexpr uint16_t Slash = 53;
constexpr uint16_t KeypadMultiply = 55;
constexpr uint16_t Home = 71;    // keypad 7
constexpr uint16_t Up = 72;      // keypad 8
constexpr uint16_t PageUp = 73;  // keypad 9
constexpr uint16_t KeypadMinus = 74;
constexpr uint16_t Left = 75;    // keypad 4
constexpr uint16_t Center = 76;  // keypad 5
constexpr uint16_t Right = 77;   // keypad 6
constexpr uint16_t KeypadPlus = 78;
constexpr uint16_t End = 79;       // keypad 1
constexpr uint16_t Down = 80;      // keypad 2
constexpr uint16_t PageDown = 81;  // keypad 3
constexpr uint16_t Insert = 82;    // keypad 0
constexpr uint16_t Delete = 83;    // keypad .
}  // namespace scan_code

// The scan code of keypad digit n, 0 to 9.
constexpr uint16_t keypadDigitScanCode(int n) {
    using namespace scan_code;
    constexpr std::array<uint16_t, 10> codes{Insert, End, Down, PageDown, Left, Center, Right, Home, Up, PageUp};
    return codes[n];
}

// The scan code of function key n, 1 to 12: F11 and F12 came later and lie apart from F1 to F10.
constexpr uint16_t functionKeyScanCode(int n) { return static_cast<uint16_t>(n <= 10 ? 58 + n : 76 + n); }

// The key that types an ASCII character (32 to 126, and BS, TAB, CR, ESC).
KeyPosition keyForCharacter(uint8_t ch);

// The character a virtual key gives with no modifier held (letters as capitals, the keypad's keys
// their digits and operators), 0 if none.
uint16_t unshiftedCharacter(uint16_t virtualKey);

}  // namespace platform

// The US PC keyboard: which key types which character, and what each key gives on its own.
// Both the terminal's key decoder and the in-memory console describe keys with it.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace platform {

// Where a character sits on the keyboard.
struct KeyPosition {
    uint16_t virtualKey = 0;  // 0: no key types this character
    uint16_t scanCode = 0;
    bool shifted = false;  // typed with Shift held
};

// The key that types an ASCII character (32 to 126, and BS, TAB, CR, ESC).
KeyPosition keyForCharacter(uint8_t ch);

// The character a virtual key gives with no modifier held (letters as capitals, the keypad's keys
// their digits and operators), 0 if none.
uint16_t unshiftedCharacter(uint16_t virtualKey);

}  // namespace platform

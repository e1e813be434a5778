// Terminal input as console key events: the bytes the terminal sends, decoded into the key-down
// and key-up events of a PC keyboard.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>

#include "platform/platform.h"
#include "platform/terminal/decoder.h"

namespace platform {

// The most bytes one read takes from the terminal.
constexpr size_t KEYBOARD_READ_CHUNK = 4096;

struct TerminalKeyboard {
    bool inputEnded = false;  // the terminal hung up: nothing more will come
    // The last wait found the terminal readable and nothing was read since. Bytes that come later
    // are found by the next wait, which ends at once.
    bool inputReady = false;
    TerminalDecoder decoder;
    std::chrono::steady_clock::time_point pendingSince;  // the last read: the decoder waits for more from it
    std::deque<InputRecord> records;                     // decoded and not yet read: key-down, then key-up
    // Where each read puts the bytes, kept from read to read: a key sets up no buffer.
    std::array<char, KEYBOARD_READ_CHUNK> readBuffer{};
};

// Reads what the terminal has sent, when the last wait found it readable, and decodes it into
// records. Pending bytes (a lone ESC, a cut-off key) become keys of their own once no more bytes
// have come in time; a string being passed over goes on until its end.
void refillRecords(TerminalKeyboard& keyboard);

// The longest a wait for input may last (milliseconds, negative for no limit) so that pending
// bytes become keys when they are due.
int waitLimit(const TerminalKeyboard& keyboard, int timeoutMs);

}  // namespace platform

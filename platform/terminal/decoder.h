// Terminal input bytes as the key presses of a PC keyboard: the escape sequences of the common
// terminals, ESC as an Alt prefix, control bytes as Ctrl keys and UTF-8 characters as code page
// 437 bytes. What no key sends (the terminal's strings and reports, other control functions)
// gives nothing. Pure: bytes in, key-down events out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace platform {

// What the decoder is passing over: the rest of a terminal string (a title, a device's report) or
// of a sequence too long to be a key. Such bytes are counted, never kept.
enum class Skipping : uint8_t { Nothing, String, Sequence };

struct TerminalDecoder {
    std::string pending;  // the start of a key whose remaining bytes have not arrived yet
    Skipping skipping = Skipping::Nothing;
    size_t skipped = 0;  // the bytes of the string or sequence so far
};

// Decodes the bytes, after any pending ones, into key-down events. Bytes that may still begin a
// longer key (a lone ESC, a cut-off sequence or UTF-8 character) stay pending.
void decodeTerminalInput(TerminalDecoder& decoder, std::string_view bytes, std::vector<KeyEvent>& keys);

// No more bytes came in time: the pending bytes are keys of their own (a lone ESC is Esc), and a
// sequence being passed over has ended. A string being passed over goes on whatever the pause,
// with a character or an ST of it cut off still waiting for its rest.
void flushTerminalInput(TerminalDecoder& decoder, std::vector<KeyEvent>& keys);

// True while a flush would change what the bytes so far mean; it is then due once no more bytes
// come in time.
bool awaitingMoreInput(const TerminalDecoder& decoder);
// True when what waits is ESC bytes alone, outside any string: Esc presses, due soon, unlike the
// rest of a sequence or a character, which a slow link may hold back longer.
bool awaitingAfterEscapesOnly(const TerminalDecoder& decoder);

}  // namespace platform

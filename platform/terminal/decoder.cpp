// Terminal input bytes as PC key presses.
//
// Outline, read bottom-up. decodeTerminalInput and flushTerminalInput run decodePending, which
// takes one key at a time from the pending bytes (decodeNext). decodeKey tells what starts there:
// an escape sequence (decodeSequence, looked up in SEQUENCE_KEYS by sequenceKey), a C1 control, a
// UTF-8 character (decodeUtf8) or a plain byte (keyForByte); strings and overlong sequences are
// passed over (skipInString, skipInSequence). The tables of keys and byte forms are at the top.
#include "platform/terminal/decoder.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include "platform/keyboard_layout.h"
#include "platform/terminal/glyphs.h"
#include "platform/utf8.h"

namespace platform {
namespace {

constexpr char ESC = '\x1b';
// A key's sequence ends by this many bytes at the latest; no key's is near. Whatever a longer one
// is, it is no key, and the rest of it is passed over.
constexpr size_t LONGEST_SEQUENCE = 32;
// A terminal string, or a sequence too long to be a key, ends by this many bytes at the latest, so
// that one whose end never comes cannot swallow what is typed after it.
constexpr size_t LONGEST_STRING = 4096;
constexpr uint16_t CLEAR_KEY = 0x0C;  // keypad 5 with Num Lock off

// The C1 controls that begin something longer. They come as ESC and the byte 64 below (ESC [ is
// CSI), as the 8-bit byte itself, or as the UTF-8 of that code point.
constexpr uint8_t C1_SS3 = 0x8F;
constexpr uint8_t C1_CSI = 0x9B;
constexpr uint8_t C1_ST = 0x9C;                                                     // ends a string
constexpr std::array<uint8_t, 5> STRING_INTRODUCERS{0x90, 0x98, 0x9D, 0x9E, 0x9F};  // DCS SOS OSC PM APC
// Besides ST, BEL ends a string (as xterm's titles end), and CAN and SUB cancel one.
constexpr std::array<char, 3> STRING_ENDS{'\x07', '\x18', '\x1a'};

// An X10 mouse report: CSI M, then button and position as three bytes of any value.
constexpr char MOUSE_REPORT = 'M';
constexpr size_t MOUSE_REPORT_BYTES = 3;

// A key as a PC keyboard reports it.
struct PcKey {
    uint16_t virtualKey = 0;
    uint16_t scanCode = 0;
    uint8_t character = 0;
    uint32_t controlState = 0;
};

constexpr PcKey cursorKey(uint16_t virtualKey, uint16_t scanCode, uint32_t state = 0) {
    return {virtualKey, scanCode, 0, key_state::Enhanced | state};
}

constexpr PcKey functionKey(int n) { return {static_cast<uint16_t>(vk::F1 + n - 1), functionKeyScanCode(n), 0, 0}; }

constexpr PcKey keypadDigit(int n) {
    return {static_cast<uint16_t>(vk::Numpad0 + n), keypadDigitScanCode(n), static_cast<uint8_t>('0' + n), 0};
}

enum class Introducer { Csi, Ss3, Either, LinuxConsole };

// One escape sequence: ESC [ (CSI) or ESC O (SS3), parameters, and the final byte. The "~" forms
// tell their keys apart by the first parameter.
struct SequenceKey {
    Introducer introducer;
    char final;
    int number;
    PcKey key;
};

constexpr auto SEQUENCE_KEYS = std::to_array<SequenceKey>({
    {Introducer::Either, 'A', 0, cursorKey(vk::Up, scan_code::Up)},
    {Introducer::Either, 'B', 0, cursorKey(vk::Down, scan_code::Down)},
    {Introducer::Either, 'C', 0, cursorKey(vk::Right, scan_code::Right)},
    {Introducer::Either, 'D', 0, cursorKey(vk::Left, scan_code::Left)},
    {Introducer::Either, 'H', 0, cursorKey(vk::Home, scan_code::Home)},
    {Introducer::Either, 'F', 0, cursorKey(vk::End, scan_code::End)},
    {Introducer::Either, 'E', 0, {CLEAR_KEY, scan_code::Center, 0, 0}},
    {Introducer::Either, 'P', 0, functionKey(1)},
    {Introducer::Either, 'Q', 0, functionKey(2)},
    {Introducer::Either, 'R', 0, functionKey(3)},
    {Introducer::Either, 'S', 0, functionKey(4)},
    {Introducer::Csi, 'Z', 0, {vk::Tab, scan_code::Tab, '\t', key_state::Shift}},
    // rxvt: Shift+arrows as CSI a to d, Ctrl+arrows as SS3 a to d.
    {Introducer::Csi, 'a', 0, cursorKey(vk::Up, scan_code::Up, key_state::Shift)},
    {Introducer::Csi, 'b', 0, cursorKey(vk::Down, scan_code::Down, key_state::Shift)},
    {Introducer::Csi, 'c', 0, cursorKey(vk::Right, scan_code::Right, key_state::Shift)},
    {Introducer::Csi, 'd', 0, cursorKey(vk::Left, scan_code::Left, key_state::Shift)},
    {Introducer::Ss3, 'a', 0, cursorKey(vk::Up, scan_code::Up, key_state::LeftCtrl)},
    {Introducer::Ss3, 'b', 0, cursorKey(vk::Down, scan_code::Down, key_state::LeftCtrl)},
    {Introducer::Ss3, 'c', 0, cursorKey(vk::Right, scan_code::Right, key_state::LeftCtrl)},
    {Introducer::Ss3, 'd', 0, cursorKey(vk::Left, scan_code::Left, key_state::LeftCtrl)},
    {Introducer::Csi, '~', 1, cursorKey(vk::Home, scan_code::Home)},
    {Introducer::Csi, '~', 2, cursorKey(vk::Insert, scan_code::Insert)},
    {Introducer::Csi, '~', 3, cursorKey(vk::Delete, scan_code::Delete)},
    {Introducer::Csi, '~', 4, cursorKey(vk::End, scan_code::End)},
    {Introducer::Csi, '~', 5, cursorKey(vk::PageUp, scan_code::PageUp)},
    {Introducer::Csi, '~', 6, cursorKey(vk::PageDown, scan_code::PageDown)},
    {Introducer::Csi, '~', 7, cursorKey(vk::Home, scan_code::Home)},
    {Introducer::Csi, '~', 8, cursorKey(vk::End, scan_code::End)},
    {Introducer::Csi, '~', 11, functionKey(1)},
    {Introducer::Csi, '~', 12, functionKey(2)},
    {Introducer::Csi, '~', 13, functionKey(3)},
    {Introducer::Csi, '~', 14, functionKey(4)},
    {Introducer::Csi, '~', 15, functionKey(5)},
    {Introducer::Csi, '~', 17, functionKey(6)},
    {Introducer::Csi, '~', 18, functionKey(7)},
    {Introducer::Csi, '~', 19, functionKey(8)},
    {Introducer::Csi, '~', 20, functionKey(9)},
    {Introducer::Csi, '~', 21, functionKey(10)},
    {Introducer::Csi, '~', 23, functionKey(11)},
    {Introducer::Csi, '~', 24, functionKey(12)},
    // The Linux console's F1 to F5: ESC [ [ A to E.
    {Introducer::LinuxConsole, 'A', 0, functionKey(1)},
    {Introducer::LinuxConsole, 'B', 0, functionKey(2)},
    {Introducer::LinuxConsole, 'C', 0, functionKey(3)},
    {Introducer::LinuxConsole, 'D', 0, functionKey(4)},
    {Introducer::LinuxConsole, 'E', 0, functionKey(5)},
    // The keypad in application mode, which a program before us may have left on.
    {Introducer::Ss3, 'M', 0, {vk::Return, scan_code::Enter, '\r', key_state::Enhanced}},
    {Introducer::Ss3, 'j', 0, {vk::Multiply, scan_code::KeypadMultiply, '*', 0}},
    {Introducer::Ss3, 'k', 0, {vk::Add, scan_code::KeypadPlus, '+', 0}},
    {Introducer::Ss3, 'm', 0, {vk::Subtract, scan_code::KeypadMinus, '-', 0}},
    {Introducer::Ss3, 'n', 0, {vk::Decimal, scan_code::Delete, '.', 0}},
    {Introducer::Ss3, 'o', 0, {vk::Divide, scan_code::Slash, '/', key_state::Enhanced}},
    {Introducer::Ss3, 'p', 0, keypadDigit(0)},
    {Introducer::Ss3, 'q', 0, keypadDigit(1)},
    {Introducer::Ss3, 'r', 0, keypadDigit(2)},
    {Introducer::Ss3, 's', 0, keypadDigit(3)},
    {Introducer::Ss3, 't', 0, keypadDigit(4)},
    {Introducer::Ss3, 'u', 0, keypadDigit(5)},
    {Introducer::Ss3, 'v', 0, keypadDigit(6)},
    {Introducer::Ss3, 'w', 0, keypadDigit(7)},
    {Introducer::Ss3, 'x', 0, keypadDigit(8)},
    {Introducer::Ss3, 'y', 0, keypadDigit(9)},
});

// The final bytes of the numbered forms: "~", and rxvt's "$" (Shift), "^" (Ctrl), "@" (both).
struct NumberedFinal {
    char final;
    uint32_t state;
};
constexpr std::array<NumberedFinal, 4> NUMBERED_FINALS{
    {{'~', 0}, {'$', key_state::Shift}, {'^', key_state::LeftCtrl}, {'@', key_state::LeftCtrl | key_state::Shift}}};

// The xterm modifier parameter is 1 plus a set of these bits (Meta counts as Alt).
constexpr int LARGEST_MODIFIER = 16;
constexpr std::array<std::pair<int, uint32_t>, 4> MODIFIER_BITS{
    {{1, key_state::Shift}, {2, key_state::LeftAlt}, {4, key_state::LeftCtrl}, {8, key_state::LeftAlt}}};

enum class Outcome { Key, Nothing, Incomplete };

struct Decoded {
    Outcome outcome = Outcome::Nothing;
    size_t length = 0;  // the bytes taken
    KeyEvent key;
    Skipping then = Skipping::Nothing;  // what the bytes after these are
};

constexpr Decoded INCOMPLETE{Outcome::Incomplete, 0, {}};

Decoded keyOf(const PcKey& key, size_t length) {
    KeyEvent event;
    event.virtualKey = key.virtualKey;
    event.scanCode = key.scanCode;
    event.character = key.character;
    event.controlState = key.controlState;
    return {Outcome::Key, length, event};
}

Decoded nothing(size_t length) { return {Outcome::Nothing, length, {}}; }

Decoded passOver(size_t length, Skipping then) { return {Outcome::Nothing, length, {}, then}; }

// A byte below 128 as the key that types it. DEL is the Backspace of most terminals. The other
// control bytes are Ctrl with the key of the character 64 above, letters lower-case.
PcKey keyForByte(uint8_t byte) {
    const uint8_t ch = byte == 0x7F ? '\b' : byte;
    const KeyPosition own = keyForCharacter(ch);
    if (own.virtualKey != 0) return {own.virtualKey, own.scanCode, ch, own.shifted ? key_state::Shift : 0u};
    const KeyPosition key = keyForCharacter(ch >= 1 && ch <= 26 ? ch + 0x60 : ch + 0x40);
    return {key.virtualKey, key.scanCode, ch, key_state::LeftCtrl | (key.shifted ? key_state::Shift : 0u)};
}

PcKey unreadableKey() { return keyForByte('?'); }

// A typed character as the code page byte that shows it; '?' where there is none, and where the
// byte would be a control byte, so that a pasted arrow never acts as Esc or Enter.
PcKey glyphKey(char32_t codePoint) {
    const int byte = unicodeToCp437(codePoint);
    if (byte < 0x20 || byte == 0x7F) return unreadableKey();
    return {0, 0, static_cast<uint8_t>(byte), 0};
}

// The C1 control a character stands for, 0 for none: the code points 0x80 to 0x9F, and the bytes
// 0x80 to 0x9F where no character could have begun.
uint8_t c1ControlOf(uint8_t lead, const Utf8Char& c) {
    const char32_t value = c.codePoint.value_or(lead);
    return value >= 0x80 && value <= 0x9F ? static_cast<uint8_t>(value) : 0;
}

struct Parameters {
    bool valid = false;
    int first = 0;     // 0 when absent
    int modifier = 0;  // 0 or 1 when no modifier is held
};

// "3;5" is 3 and 5. Private markers and a third field make a sequence that is no key.
Parameters parseParameters(std::string_view text) {
    std::array<int, 2> fields{0, 0};
    size_t field = 0;
    for (const char c : text) {
        if (c == ';' && ++field < fields.size()) continue;
        if (c < '0' || c > '9' || field >= fields.size()) return {};
        fields[field] = std::min(fields[field] * 10 + (c - '0'), 9999);
    }
    return {true, fields[0], fields[1]};
}

uint32_t modifierState(int modifier) {
    uint32_t state = 0;
    for (const auto& [bit, flag] : MODIFIER_BITS) {
        if ((std::max(modifier - 1, 0) & bit) != 0) state |= flag;
    }
    return state;
}

bool introducerMatches(Introducer entry, Introducer introducer) {
    return entry == introducer || (entry == Introducer::Either && introducer != Introducer::LinuxConsole);
}

Decoded sequenceKey(Introducer introducer, std::string_view parameters, char final, size_t length) {
    const Parameters p = parseParameters(parameters);
    const auto numbered = std::ranges::find(NUMBERED_FINALS, final, &NumberedFinal::final);
    const bool isNumbered = numbered != NUMBERED_FINALS.end();
    // A lettered key takes no first parameter but 1; anything else (a cursor report) is no key.
    if (!p.valid || p.modifier > LARGEST_MODIFIER || (!isNumbered && p.first > 1)) return nothing(length);
    const char tableFinal = isNumbered ? '~' : final;
    const int number = isNumbered ? p.first : 0;
    const auto entry = std::ranges::find_if(SEQUENCE_KEYS, [&](const SequenceKey& k) {
        return k.final == tableFinal && k.number == number && introducerMatches(k.introducer, introducer);
    });
    if (entry == SEQUENCE_KEYS.end()) return nothing(length);
    PcKey key = entry->key;
    key.controlState |= modifierState(p.modifier) | (isNumbered ? numbered->state : 0u);
    return keyOf(key, length);
}

bool isParameterByte(char c) { return c >= 0x30 && c <= 0x3F; }
bool isIntermediateByte(char c) { return c >= 0x20 && c <= 0x2F; }
bool isFinalByte(char c) { return c >= 0x40 && c <= 0x7E; }

bool isPlainNumber(std::string_view text) {
    return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

// The Linux console's F1 to F5: CSI [ and a letter, the letter at `at`.
Decoded decodeLinuxConsoleKey(std::string_view s, size_t at, bool flush) {
    if (s.size() == at) return flush ? nothing(at) : INCOMPLETE;
    if (!isFinalByte(s[at])) return nothing(at);
    return sequenceKey(Introducer::LinuxConsole, {}, s[at], at + 1);
}

Decoded decodeMouseReport(size_t length, size_t available, bool flush) {
    if (available < length) return flush ? nothing(available) : INCOMPLETE;
    return nothing(length);
}

// s starts with a CSI or SS3 of `start` bytes; parameters, intermediate bytes and a final byte
// follow. A byte that cannot be part of the sequence cuts it off and then counts on its own. The
// cut-off points depend on the bytes alone, never on how the reads split them.
Decoded decodeSequence(Introducer introducer, std::string_view s, size_t start, bool flush) {
    const bool csi = introducer == Introducer::Csi;
    if (csi && s.size() > start && s[start] == '[') return decodeLinuxConsoleKey(s, start + 1, flush);
    size_t end = start;
    while (end < s.size() && end + 1 < LONGEST_SEQUENCE && isParameterByte(s[end])) ++end;
    const std::string_view parameters = s.substr(start, end - start);
    // rxvt's Shift forms end in '$' after the key's number; elsewhere '$' is an intermediate byte.
    if (end < s.size() && s[end] == '$' && isPlainNumber(parameters)) {
        return sequenceKey(introducer, parameters, '$', end + 1);
    }
    const size_t parametersEnd = end;
    while (end < s.size() && end + 1 < LONGEST_SEQUENCE && isIntermediateByte(s[end])) ++end;
    if (end == s.size()) return flush ? nothing(end) : INCOMPLETE;
    if (end + 1 == LONGEST_SEQUENCE && (isParameterByte(s[end]) || isIntermediateByte(s[end]))) {
        return passOver(end + 1, Skipping::Sequence);
    }
    if (!isFinalByte(s[end])) return nothing(end);
    if (end != parametersEnd) return nothing(end + 1);  // no key has intermediate bytes
    if (csi && end == start && s[end] == MOUSE_REPORT) {
        return decodeMouseReport(end + 1 + MOUSE_REPORT_BYTES, s.size(), flush);
    }
    return sequenceKey(introducer, parameters, s[end], end + 1);
}

bool beginsString(uint8_t control) {
    return std::ranges::find(STRING_INTRODUCERS, control) != STRING_INTRODUCERS.end();
}

bool beginsSequenceOrString(uint8_t control) { return control == C1_CSI || control == C1_SS3 || beginsString(control); }

// What follows a C1 control of `start` bytes: a sequence, a string to pass over, or, after any
// other control, nothing.
Decoded decodeControl(uint8_t control, std::string_view s, size_t start, bool flush) {
    if (control == C1_CSI) return decodeSequence(Introducer::Csi, s, start, flush);
    if (control == C1_SS3) return decodeSequence(Introducer::Ss3, s, start, flush);
    return beginsString(control) ? passOver(start, Skipping::String) : nothing(start);
}

// A character, or the C1 control it stands for. One unreadable stretch of bytes is one '?'.
Decoded decodeUtf8(std::string_view s, bool flush) {
    const Utf8Char c = readUtf8(s);
    if (c.cut && !flush) return INCOMPLETE;
    const uint8_t control = c1ControlOf(static_cast<uint8_t>(s[0]), c);
    if (control != 0) return decodeControl(control, s, c.length, flush);
    return keyOf(c.codePoint ? glyphKey(*c.codePoint) : unreadableKey(), c.length);
}

// The key at the start of s. ESC before a key that is no sequence of its own is Alt, once.
// NUL is Ctrl+@, which the PC keyboard reports with no character and so gives no key.
Decoded decodeKey(std::string_view s, bool flush, bool altPrefix) {
    const auto lead = static_cast<uint8_t>(s[0]);
    if (lead >= 0x80) return decodeUtf8(s, flush);
    if (lead == 0) return nothing(1);
    if (lead != ESC) return keyOf(keyForByte(lead), 1);
    if (s.size() == 1) return flush ? keyOf(keyForByte(lead), 1) : INCOMPLETE;
    const auto second = static_cast<uint8_t>(s[1]);
    const uint8_t control = second >= 0x40 && second <= 0x5F ? second + 0x40 : 0;
    if (beginsSequenceOrString(control)) {
        if (s.size() > 2) return decodeControl(control, s, 2, flush);
        if (!flush) return INCOMPLETE;
        PcKey altKey = keyForByte(second);  // Alt+[, Alt+O, Alt+] and the like, typed alone
        altKey.controlState |= key_state::LeftAlt;
        return keyOf(altKey, 2);
    }
    if (!altPrefix) return keyOf(keyForByte(lead), 1);
    Decoded inner = decodeKey(s.substr(1), flush, false);
    if (inner.outcome == Outcome::Incomplete) return inner;
    inner.length += 1;
    inner.key.controlState |= key_state::LeftAlt;
    return inner;
}

// The bytes below 128 that a string holds: BS to CR and the printable ones.
bool isStringByte(uint8_t byte) { return (byte >= 0x08 && byte <= 0x0D) || (byte >= 0x20 && byte <= 0x7E); }

// One step through a string being passed over, however long the pauses in it. ST (as ESC \\, as
// its byte or as its UTF-8), BEL, CAN and SUB end it; any other ESC ends it too and begins what
// follows, as terminals take it, so an ESC waits for the byte after it. UTF-8 is read whole, so
// that a byte inside a character never counts as ST. A byte that no string holds (another
// control, DEL, a byte of no UTF-8 character) shows it was broken off: it ends the string and
// counts on its own, so that keys typed after a stray string's start are not all passed over.
Decoded skipInString(std::string_view s) {
    const auto lead = static_cast<uint8_t>(s[0]);
    if (lead == ESC) {
        if (s.size() == 1) return INCOMPLETE;
        return passOver(s[1] == '\\' ? 2 : 0, Skipping::Nothing);
    }
    if (std::ranges::find(STRING_ENDS, s[0]) != STRING_ENDS.end()) return passOver(1, Skipping::Nothing);
    if (lead < 0x80) return isStringByte(lead) ? passOver(1, Skipping::String) : passOver(0, Skipping::Nothing);
    const Utf8Char c = readUtf8(s);
    if (c.cut) return INCOMPLETE;
    if (c1ControlOf(lead, c) == C1_ST) return passOver(c.length, Skipping::Nothing);
    return c.codePoint ? passOver(c.length, Skipping::String) : passOver(0, Skipping::Nothing);
}

// One step through the rest of a sequence too long to be a key, up to and including its final
// byte. A byte that cannot be part of it ends it and counts on its own.
Decoded skipInSequence(std::string_view s) {
    if (isParameterByte(s[0]) || isIntermediateByte(s[0])) return passOver(1, Skipping::Sequence);
    return passOver(isFinalByte(s[0]) ? 1 : 0, Skipping::Nothing);
}

Decoded decodeNext(const TerminalDecoder& decoder, std::string_view s, bool flush) {
    switch (decoder.skipping) {
        case Skipping::String:
            return skipInString(s);
        case Skipping::Sequence:
            return skipInSequence(s);
        case Skipping::Nothing:
            break;
    }
    return decodeKey(s, flush, true);
}

// A string or sequence ends at its end, or where it reaches the longest there may be.
void notePassedOver(TerminalDecoder& decoder, const Decoded& decoded) {
    decoder.skipped += decoded.length;
    decoder.skipping = decoded.then;
    if (decoder.skipping == Skipping::Nothing || decoder.skipped >= LONGEST_STRING) {
        decoder.skipping = Skipping::Nothing;
        decoder.skipped = 0;
    }
}

// Presses a PC keyboard gives no key for. Keypad 5 has no code for Shift held alone. Keypad digits
// typed with Alt alone make an Alt-keypad number, which only the release of Alt finishes, and a
// terminal reports no release.
bool givesNoKey(const KeyEvent& key) {
    constexpr uint32_t MODIFIERS = key_state::Shift | key_state::LeftAlt | key_state::LeftCtrl;
    const uint32_t held = key.controlState & MODIFIERS;
    if (key.virtualKey == CLEAR_KEY) return held == key_state::Shift;
    return vk::isNumpadDigit(key.virtualKey) && held == key_state::LeftAlt;
}

void decodePending(TerminalDecoder& decoder, bool flush, std::vector<KeyEvent>& keys) {
    const std::string_view bytes = decoder.pending;
    size_t pos = 0;
    while (pos < bytes.size()) {
        const Decoded decoded = decodeNext(decoder, bytes.substr(pos), flush);
        if (decoded.outcome == Outcome::Incomplete) break;
        if (decoded.outcome == Outcome::Key && !givesNoKey(decoded.key)) keys.push_back(decoded.key);
        pos += decoded.length;
        notePassedOver(decoder, decoded);
    }
    decoder.pending.erase(0, pos);
}

}  // namespace

void decodeTerminalInput(TerminalDecoder& decoder, std::string_view bytes, std::vector<KeyEvent>& keys) {
    decoder.pending.append(bytes);
    decodePending(decoder, false, keys);
}

// A string goes on: only its terminator or its length bound ends it.
void flushTerminalInput(TerminalDecoder& decoder, std::vector<KeyEvent>& keys) {
    decodePending(decoder, true, keys);
    if (decoder.skipping == Skipping::Sequence) {
        decoder.skipping = Skipping::Nothing;
        decoder.skipped = 0;
    }
}

// Nothing in a string waits for a time-out: a character or an ST cut off waits for its rest.
bool awaitingMoreInput(const TerminalDecoder& decoder) {
    if (decoder.skipping == Skipping::String) return false;
    return !decoder.pending.empty() || decoder.skipping == Skipping::Sequence;
}

bool awaitingAfterEscapesOnly(const TerminalDecoder& decoder) {
    return decoder.skipping == Skipping::Nothing && !decoder.pending.empty() &&
           std::ranges::all_of(decoder.pending, [](char byte) { return byte == ESC; });
}

}  // namespace platform

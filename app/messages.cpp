// Names made fit for a message.
#include "app/messages.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "platform/utf8.h"

namespace {

// A name up to this long is shown whole; a longer one as its start and its last NAME_END_SHOWN
// bytes, so that a message stays a line (a file's own name is at the end of its path).
constexpr size_t NAME_SHOWN_WHOLE = 256;
constexpr size_t NAME_END_SHOWN = 64;

struct NamedEscape {
    char byte;
    std::string_view shown;
};

constexpr std::array<NamedEscape, 4> NAMED_ESCAPES{{{'\t', "\\t"}, {'\n', "\\n"}, {'\r', "\\r"}, {'\x1b', "\\e"}}};

// The C1 controls (U+0080 to U+009F), which some terminals obey, are not shown as text.
constexpr char32_t FIRST_SHOWN_ABOVE_ASCII = 0xA0;

bool inRange(char c, uint8_t low, uint8_t high) {
    const auto byte = static_cast<uint8_t>(c);
    return byte >= low && byte <= high;
}

// The length of the printable character that `text` starts with, 0 when it starts with none.
size_t printableLength(std::string_view text) {
    if (inRange(text[0], ' ', '~')) return 1;
    const platform::Utf8Char c = platform::readUtf8(text);
    return c.codePoint && *c.codePoint >= FIRST_SHOWN_ABOVE_ASCII ? c.length : 0;
}

std::string escaped(char c) {
    const auto* named = std::ranges::find(NAMED_ESCAPES, c, &NamedEscape::byte);
    if (named != NAMED_ESCAPES.end()) return std::string(named->shown);
    constexpr std::string_view DIGITS = "0123456789abcdef";
    const auto byte = static_cast<uint8_t>(c);
    return {'\\', 'x', DIGITS[byte >> 4], DIGITS[byte & 0xF]};
}

std::string printable(std::string_view text) {
    std::string shown;
    while (!text.empty()) {
        const size_t length = printableLength(text);
        shown += length > 0 ? std::string(text.substr(0, length)) : escaped(text[0]);
        text.remove_prefix(std::max<size_t>(length, 1));
    }
    return shown;
}

// Moves a cut back to the start of the character it falls in.
size_t characterStart(std::string_view text, size_t cut) {
    for (size_t back = 0; back < 3 && cut > 0 && inRange(text[cut], 0x80, 0xBF); ++back) --cut;
    return cut;
}

}  // namespace

std::string printableName(std::string_view name) {
    if (name.size() <= NAME_SHOWN_WHOLE) return printable(name);
    const size_t headEnd = characterStart(name, NAME_SHOWN_WHOLE - NAME_END_SHOWN);
    const size_t tailStart = characterStart(name, name.size() - NAME_END_SHOWN);
    return printable(name.substr(0, headEnd)) + "[... " + std::to_string(tailStart - headEnd) + " bytes ...]" +
           printable(name.substr(tailStart));
}

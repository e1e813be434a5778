// UTF-8 read strictly: the well-formed byte sequences alone, as the Unicode standard's table of
// them gives (no overlong form, no surrogate, nothing above U+10FFFF). Terminal input, the names
// that messages show and lenient answers all read it so.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace platform {

struct Utf8Char {
    // The bytes it takes: a whole character's; for bytes that are no character, the ill-formed
    // stretch up to the byte that cannot follow (at least one); for a character cut short by the
    // end of the text, the bytes that are there.
    size_t length = 0;
    std::optional<char32_t> codePoint;  // none for bytes that are no whole character
    bool cut = false;                   // the text ended inside a character that may yet be whole
};

// The character at the start of `s`, which is not empty.
Utf8Char readUtf8(std::string_view s);

}  // namespace platform

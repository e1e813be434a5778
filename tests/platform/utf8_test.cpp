// UTF-8 read strictly: each well-formed form at its edges, and what is read of bytes that are no
// character or only the start of one.
#include "platform/utf8.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace {

TEST(Utf8Test, OnlyWellFormedSequencesAreCharacters) {
    struct Case {
        std::string_view bytes;
        size_t length;
        std::optional<char32_t> codePoint;
        bool cut;
    };
    const Case cases[] = {
        {"A", 1, U'A', false},
        {"\x7f", 1, 0x7F, false},
        {"\xc2\x80", 2, 0x80, false},
        {"\xdf\xbf", 2, 0x7FF, false},
        {"\xe0\xa0\x80", 3, 0x800, false},
        {"\xed\x9f\xbf", 3, 0xD7FF, false},
        {"\xef\xbf\xbf", 3, 0xFFFF, false},
        {"\xf0\x90\x80\x80", 4, 0x10000, false},
        {"\xf4\x8f\xbf\xbf", 4, 0x10FFFF, false},
        {"\xc3\xa9x", 2, 0xE9, false},                 // the character alone
        {"\x80", 1, std::nullopt, false},              // a continuation byte with no lead
        {"\xc0\xaf", 1, std::nullopt, false},          // overlong: C0 and C1 lead nothing
        {"\xe0\x9f\xbf", 1, std::nullopt, false},      // overlong three-byte form
        {"\xed\xa0\x80", 1, std::nullopt, false},      // a surrogate
        {"\xf4\x90\x80\x80", 1, std::nullopt, false},  // above U+10FFFF
        {"\xf5\x80\x80\x80", 1, std::nullopt, false},
        {"\xe2\x82x", 2, std::nullopt, false},  // the stretch up to the byte that cannot follow
        {"\xe2\x82", 2, std::nullopt, true},    // cut by the end of the text
        {"\xf0", 1, std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
        const platform::Utf8Char read = platform::readUtf8(c.bytes);
        EXPECT_EQ(read.length, c.length);
        EXPECT_EQ(read.codePoint, c.codePoint);
        EXPECT_EQ(read.cut, c.cut);
    }
}

}  // namespace

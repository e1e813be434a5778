// Code page 437's glyphs: each byte's code point and back.
#include <gtest/gtest.h>

#include "platform/terminal/glyphs.h"

namespace {

TEST(Glyphs, CodePageRoundTrip) {
    for (int byte = 1; byte < 256; ++byte) {
        EXPECT_EQ(platform::unicodeToCp437(platform::cp437ToUnicode(static_cast<uint8_t>(byte))), byte);
    }
    EXPECT_EQ(platform::unicodeToCp437(U'ß'), 0xE1);
    EXPECT_EQ(platform::unicodeToCp437(U'\n'), '\n');
    EXPECT_EQ(platform::unicodeToCp437(U'中'), -1);
}

}  // namespace

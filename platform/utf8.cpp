// UTF-8 read strictly.
#include "platform/utf8.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace platform {
namespace {

// The leading bytes of the multi-byte forms, with the range the second byte must lie in; the
// ranges leave out overlong forms, surrogates and code points above U+10FFFF.
struct Utf8Form {
    uint8_t firstLead, lastLead;
    size_t length;
    uint8_t secondLow, secondHigh;
};
constexpr std::array<Utf8Form, 8> UTF8_FORMS{{
    {0xC2, 0xDF, 2, 0x80, 0xBF},
    {0xE0, 0xE0, 3, 0xA0, 0xBF},
    {0xE1, 0xEC, 3, 0x80, 0xBF},
    {0xED, 0xED, 3, 0x80, 0x9F},
    {0xEE, 0xEF, 3, 0x80, 0xBF},
    {0xF0, 0xF0, 4, 0x90, 0xBF},
    {0xF1, 0xF3, 4, 0x80, 0xBF},
    {0xF4, 0xF4, 4, 0x80, 0x8F},
}};

}  // namespace

Utf8Char readUtf8(std::string_view s) {
    const auto lead = static_cast<uint8_t>(s[0]);
    if (lead < 0x80) return {1, lead, false};
    const auto form = std::ranges::find_if(
        UTF8_FORMS, [lead](const Utf8Form& f) { return lead >= f.firstLead && lead <= f.lastLead; });
    if (form == UTF8_FORMS.end()) return {1, std::nullopt, false};
    char32_t codePoint = lead & (0x7F >> form->length);
    for (size_t i = 1; i < form->length; ++i) {
        if (i == s.size()) return {i, std::nullopt, true};
        const auto next = static_cast<uint8_t>(s[i]);
        const uint8_t low = i == 1 ? form->secondLow : 0x80;
        const uint8_t high = i == 1 ? form->secondHigh : 0xBF;
        if (next < low || next > high) return {i, std::nullopt, false};
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    return {form->length, codePoint, false};
}

}  // namespace platform

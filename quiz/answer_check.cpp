// Lenient answers: folding in each code page that typed text arrives in, as tables.
#include "quiz/answer_check.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>

#include "platform/utf8.h"
#include "quiz/quiz.h"

namespace {

using platform::CodePage;

// The base letter of each byte from 0x80 to 0xFF, '.' where the byte is no accented Latin letter
// (a sign, a box-drawing piece, or a letter of its own such as ae, o with a stroke or sharp s).
using FoldTable = std::array<char, 128>;

constexpr FoldTable foldTable(std::string_view rows) {
    FoldTable table{};
    for (size_t i = 0; i < table.size(); ++i) table[i] = rows[i];
    return table;
}

constexpr FoldTable CP437_FOLDS = foldTable(
    "cueaaaaceeeiiiaa"    // 80: Ç ü é â ä à å ç ê ë è ï î ì Ä Å
    "e..ooouuyou....."    // 90: É æ Æ ô ö ò û ù ÿ Ö Ü ¢ £ ¥ ₧ ƒ
    "aiounn.........."    // A0: á í ó ú ñ Ñ ª º ¿ ⌐ ¬ ½ ¼ ¡ « »
    "................"    // B0: box drawing
    "................"    // C0: box drawing
    "................"    // D0: box drawing and blocks
    "................"    // E0: Greek letters and signs
    "................");  // F0: signs

constexpr FoldTable CP850_FOLDS = foldTable(
    "cueaaaaceeeiiiaa"    // 80: Ç ü é â ä à å ç ê ë è ï î ì Ä Å
    "e..ooouuyou....."    // 90: É æ Æ ô ö ò û ù ÿ Ö Ü ø £ Ø × ƒ
    "aiounn.........."    // A0: á í ó ú ñ Ñ ª º ¿ ® ¬ ½ ¼ ¡ « »
    ".....aaa........"    // B0: ░ ▒ ▓ │ ┤ Á Â À © ╣ ║ ╗ ╝ ¢ ¥ ┐
    "......aa........"    // C0: └ ┴ ┬ ├ ─ ┼ ã Ã ╚ ╔ ╩ ╦ ╠ ═ ╬ ¤
    "..eee.iii.....i."    // D0: ð Ð Ê Ë È ı Í Î Ï ┘ ┌ █ ▄ ¦ Ì ▀
    "o.oooo...uuuyy.."    // E0: Ó ß Ô Ò õ Õ µ þ Þ Ú Û Ù ý Ý ¯ ´
    "................");  // F0: signs

// Latin-1's upper half, which is code page 1252's from 0xA0 on and Unicode's U+0080 to U+00FF;
// below 0xC0 neither holds an accented letter.
constexpr FoldTable LATIN1_FOLDS = foldTable(
    "................"    // 80: code page 1252's signs; Unicode's controls
    "................"    // 90
    "................"    // A0: signs
    "................"    // B0: signs
    "aaaaaa.ceeeeiiii"    // C0: À Á Â Ã Ä Å Æ Ç È É Ê Ë Ì Í Î Ï
    ".nooooo..uuuuy.."    // D0: Ð Ñ Ò Ó Ô Õ Ö × Ø Ù Ú Û Ü Ý Þ ß
    "aaaaaa.ceeeeiiii"    // E0: à á â ã ä å æ ç è é ê ë ì í î ï
    ".nooooo..uuuuy.y");  // F0: ð ñ ò ó ô õ ö ÷ ø ù ú û ü ý þ ÿ

// Any other code page: ASCII letters alone are folded.
constexpr FoldTable noFolds() {
    FoldTable table{};
    table.fill('.');
    return table;
}
constexpr FoldTable NO_FOLDS = noFolds();

struct PageFolds {
    CodePage page;
    const FoldTable& folds;
};
constexpr std::array<PageFolds, 3> BYTE_FOLDS{{
    {CodePage::Cp437, CP437_FOLDS},
    {CodePage::Cp850, CP850_FOLDS},
    {CodePage::Cp1252, LATIN1_FOLDS},
}};

// The combining diacritical marks (U+0300 to U+036F), which follow the letter they mark in text
// written decomposed.
constexpr char32_t COMBINING_FIRST = 0x300;
constexpr char32_t COMBINING_LAST = 0x36F;

constexpr std::string_view BLANKS = " \t";

// A code page byte, or a character below U+0100, folded; none for one of the upper half that is
// no accented letter.
std::optional<char> foldedLetter(char32_t code, const FoldTable& folds) {
    if (code >= 'A' && code <= 'Z') return static_cast<char>(code - 'A' + 'a');
    if (code < 0x80) return static_cast<char>(code);
    const char letter = folds[code - 0x80];
    if (letter == '.') return std::nullopt;
    return letter;
}

Text foldBytes(std::string_view text, const FoldTable& folds) {
    Text out;
    for (const char c : text) out += foldedLetter(static_cast<uint8_t>(c), folds).value_or(c);
    return out;
}

// UTF-8 folded a character at a time; none when the text is not UTF-8.
std::optional<Text> foldUtf8(std::string_view text) {
    Text out;
    while (!text.empty()) {
        const platform::Utf8Char c = platform::readUtf8(text);
        if (!c.codePoint) return std::nullopt;
        const char32_t codePoint = *c.codePoint;
        const bool combining = codePoint >= COMBINING_FIRST && codePoint <= COMBINING_LAST;
        const std::optional<char> letter = codePoint <= 0xFF ? foldedLetter(codePoint, LATIN1_FOLDS) : std::nullopt;
        if (letter) {
            out += *letter;
        } else if (!combining) {
            out += text.substr(0, c.length);
        }
        text.remove_prefix(c.length);
    }
    return out;
}

std::string_view trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(BLANKS);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(BLANKS) - first + 1);
}

}  // namespace

Text foldAnswer(std::string_view answer, CodePage page) {
    const std::string_view text = trimmed(answer);
    if (page == CodePage::Utf8) {
        std::optional<Text> folded = foldUtf8(text);
        return folded ? *std::move(folded) : foldBytes(text, CP437_FOLDS);
    }
    const auto known = std::ranges::find(BYTE_FOLDS, page, &PageFolds::page);
    return foldBytes(text, known != BYTE_FOLDS.end() ? known->folds : NO_FOLDS);
}

AnswerCheck checkLenient(const Text& answer, const Text& capital, std::span<const Text> alternatives, CodePage page) {
    const Text folded = foldAnswer(answer, page);
    const auto meets = [&](const Text& accepted) -> std::optional<AnswerCheck> {
        if (compareText(answer, accepted) == 0) return AnswerCheck{true, nullptr};
        if (compareText(folded, foldAnswer(accepted, CodePage::Other)) == 0) return AnswerCheck{true, &accepted};
        return std::nullopt;
    };
    if (const auto check = meets(capital)) return *check;
    for (const Text& alternative : alternatives) {
        if (const auto check = meets(alternative)) return *check;
    }
    return {};
}

// Deck files read from any bytes. A text is refused or gives 1 to 54 countries with names of
// printable ASCII, unique, without blanks at either end; the progress file keeps every deck read:
// its text reads back to the same weights. Under --lenient each capital, as written and in upper
// case, is right for its own country.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "quiz/answer_check.h"
#include "quiz/deck.h"
#include "quiz/progress_text.h"

namespace {

bool isName(const Text& name) {
    const auto printable = [](char c) { return c == '\t' || (c >= ' ' && c <= '~'); };
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    return !name.empty() && std::ranges::all_of(name, printable) && !blank(name.front()) && !blank(name.back());
}

void checkDeck(const Deck& deck) {
    if (deck.empty() || deck.size() > DECK_COUNTRIES_MAX) __builtin_trap();
    std::set<Text> names;
    for (const DeckCountry& country : deck) {
        if (!isName(country.name) || !isName(country.capital) || !names.insert(country.name).second) __builtin_trap();
        if (!std::ranges::all_of(country.alternatives, isName)) __builtin_trap();
        Text shouted = country.capital;
        std::ranges::transform(shouted, shouted.begin(), [](char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; });
        for (const Text& answer : {country.capital, shouted}) {
            if (!checkLenient(answer, country.capital, country.alternatives, platform::CodePage::Utf8).right) {
                __builtin_trap();
            }
        }
    }
}

void checkProgressKeepsIt(const Deck& deck) {
    QuizTable weights{};
    for (size_t row = 1; row <= deck.size(); ++row) {
        weights[row] = static_cast<int32_t>(row % (WEIGHT_MAX - WEIGHT_MIN + 1)) + WEIGHT_MIN;
    }
    const ProgressReading reading = parseProgressText(formatProgressText(weights, deck), deck);
    if (!reading.fault.empty() || reading.weights != weights) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const DeckReading reading = parseDeckText(std::string_view(reinterpret_cast<const char*>(data), size));
    if (reading.fault.empty()) {
        checkDeck(reading.deck);
        checkProgressKeepsIt(reading.deck);
    } else if (reading.faultLine < 0) {
        __builtin_trap();
    }
    return 0;
}

// Reading and writing the progress file's text: a line per country, its name and its weight.
#include "quiz/progress_text.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

#include "quiz/text_lines.h"

namespace {

constexpr std::string_view HEADER = "# capital-quiz: a country and its study weight (-2 to 10) per line\n";
constexpr std::string_view BLANKS = " \t";

// Printable ASCII and tabs: the bank is plain ASCII, so any other byte is damage.
bool isPlainText(std::string_view line) {
    return std::ranges::all_of(line, [](char c) { return c == '\t' || (c >= ' ' && c <= '~'); });
}

std::vector<std::string_view> fieldsOf(std::string_view line) {
    std::vector<std::string_view> fields;
    for (size_t start = line.find_first_not_of(BLANKS); start != std::string_view::npos;
         start = line.find_first_not_of(BLANKS, start)) {
        const size_t end = std::min(line.find_first_of(BLANKS, start), line.size());
        fields.push_back(line.substr(start, end - start));
        start = end;
    }
    return fields;
}

// The deck's row of the country, 0 when it has none.
int32_t deckRowOf(std::string_view country, const Deck& deck) {
    const auto found = std::ranges::find(deck, country, &DeckCountry::name);
    return found == deck.end() ? 0 : static_cast<int32_t>(found - deck.begin()) + 1;
}

// The fault of one line, empty when it is good; a good line sets its country's weight. The weight
// is the last word; the country is the words before it, as they stand (a name may hold blanks).
std::string readLine(std::string_view line, const Deck& deck, QuizTable& weights, QuizTable& seen) {
    if (!isPlainText(line)) return "not plain text";
    const std::vector<std::string_view> fields = fieldsOf(line);
    if (fields.empty() || fields[0].starts_with('#')) return {};
    if (fields.size() < 2) return "not a country and its weight";
    const std::string_view text = fields.back();
    const std::string_view lastWord = fields[fields.size() - 2];
    const auto first = static_cast<size_t>(fields.front().data() - line.data());
    const auto end = static_cast<size_t>(lastWord.data() - line.data()) + lastWord.size();
    const std::string_view country = line.substr(first, end - first);
    const int32_t row = deckRowOf(country, deck);
    if (row == 0) return "unknown country '" + std::string(country) + "'";
    if (seen[row] != 0) return std::string(country) + " given twice";
    int32_t weight = 0;
    const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), weight);
    if (error != std::errc{} || stop != text.data() + text.size() || weight < WEIGHT_MIN || weight > WEIGHT_MAX) {
        return "weight '" + std::string(text) + "' is not a whole number from -2 to 10";
    }
    weights[row] = weight;
    seen[row] = 1;
    return {};
}

}  // namespace

ProgressReading parseProgressText(std::string_view text, const Deck& deck) {
    ProgressReading reading;
    if (text.size() > PROGRESS_TEXT_MAX) {
        reading.fault = "larger than " + std::to_string(PROGRESS_TEXT_MAX) + " bytes";
        return reading;
    }
    for (size_t row = 1; row <= deck.size(); ++row) reading.weights[row] = WEIGHT_START;
    QuizTable seen{};
    const LineFault fault =
        readLines(text, [&](std::string_view line) { return readLine(line, deck, reading.weights, seen); });
    reading.faultLine = fault.line;
    reading.fault = fault.fault;
    return reading;
}

std::string formatProgressText(const QuizTable& weights, const Deck& deck) {
    std::string text(HEADER);
    for (size_t row = 1; row <= deck.size(); ++row) {
        text += deck[row - 1].name;
        text += ' ';
        text += std::to_string(weights[row]);
        text += '\n';
    }
    return text;
}

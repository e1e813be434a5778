// Reading a deck's text: a country per line, its name, its capital and its other capitals,
// separated by commas.
#include "quiz/deck.h"

#include <algorithm>

#include "quiz/text_lines.h"

namespace {

constexpr std::string_view BLANKS = " \t";
constexpr char QUOTE = '"';

std::string_view trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(BLANKS);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(BLANKS) - first + 1);
}

// Names are spelt in printable ASCII: the quiz shows them as they are, in whatever code page the
// console has, and keeps them in the plain ASCII of the progress file.
std::string textFault(std::string_view line) {
    for (const char c : line) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80) return "a character outside plain ASCII, which not every console shows";
        if (byte != '\t' && (byte < ' ' || byte == 0x7F)) return "not text";
    }
    return {};
}

struct Fields {
    std::vector<std::string_view> values;
    std::string fault;
};

// The comma-separated fields of a line, without the blanks around them. A field that starts with
// a quotation mark runs to the next one, commas included.
Fields fieldsOf(std::string_view line) {
    Fields fields;
    for (size_t pos = 0;;) {
        const size_t start = std::min(line.find_first_not_of(BLANKS, pos), line.size());
        size_t end = line.find(',', start);
        if (start < line.size() && line[start] == QUOTE) {
            const size_t close = line.find(QUOTE, start + 1);
            if (close == std::string_view::npos) return {{}, "a quotation mark that is not closed"};
            end = std::min(line.find_first_not_of(BLANKS, close + 1), line.size());
            if (end < line.size() && line[end] != ',') return {{}, "text after a closing quotation mark"};
            fields.values.push_back(trimmed(line.substr(start + 1, close - start - 1)));
        } else {
            fields.values.push_back(trimmed(line.substr(start, end - start)));
        }
        if (end >= line.size()) return fields;
        pos = end + 1;
    }
}

// The fault of the fields of a country's line, empty when they are good.
std::string fieldsFault(const std::vector<std::string_view>& fields) {
    if (fields.size() < 2) return "no comma between a country and its capital";
    if (fields[0].empty()) return "no country name";
    // A name that starts with '#' would be a note in the progress file.
    if (fields[0].starts_with('#')) return "a country name that starts with '#'";
    if (fields[1].empty()) return "no capital";
    if (std::ranges::any_of(fields.begin() + 2, fields.end(), &std::string_view::empty)) return "an empty alternative";
    return {};
}

// The fault of one line, empty when it is good; a country's line adds the country to the deck.
std::string readLine(std::string_view line, Deck& deck) {
    if (std::string fault = textFault(line); !fault.empty()) return fault;
    const std::string_view content = trimmed(line);
    if (content.empty() || content.starts_with('#')) return {};
    const Fields fields = fieldsOf(content);
    if (!fields.fault.empty()) return fields.fault;
    if (std::string fault = fieldsFault(fields.values); !fault.empty()) return fault;
    const Text name(fields.values[0]);
    if (std::ranges::find(deck, name, &DeckCountry::name) != deck.end()) return name + " given twice";
    if (deck.size() == DECK_COUNTRIES_MAX) return "more than " + std::to_string(DECK_COUNTRIES_MAX) + " countries";
    deck.push_back({name, Text(fields.values[1]), {fields.values.begin() + 2, fields.values.end()}});
    return {};
}

}  // namespace

DeckReading parseDeckText(std::string_view text) {
    DeckReading reading;
    if (text.size() > DECK_TEXT_MAX) {
        reading.fault = "larger than " + std::to_string(DECK_TEXT_MAX) + " bytes";
        return reading;
    }
    const LineFault fault = readLines(text, [&](std::string_view line) { return readLine(line, reading.deck); });
    reading.faultLine = fault.line;
    reading.fault = fault.fault;
    if (reading.fault.empty() && reading.deck.empty()) reading.fault = "no countries";
    return reading;
}

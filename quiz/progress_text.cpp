// Reading and writing the progress file's text: a line per country, its name and its weight.
#include "quiz/progress_text.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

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

int32_t bankRowOf(std::string_view country) {
    for (int32_t row = 1; row <= bankCountryCount(); ++row) {
        if (country == bankCountry(row)) return row;
    }
    return 0;
}

// The fault of one line, empty when it is good; a good line sets its country's weight.
std::string readLine(std::string_view line, QuizTable& weights, QuizTable& seen) {
    if (!isPlainText(line)) return "not plain text";
    const std::vector<std::string_view> fields = fieldsOf(line);
    if (fields.empty() || fields[0].starts_with('#')) return {};
    if (fields.size() != 2) return "not a country and its weight";
    const int32_t row = bankRowOf(fields[0]);
    if (row == 0) return "unknown country '" + std::string(fields[0]) + "'";
    if (seen[row] != 0) return std::string(fields[0]) + " given twice";
    int32_t weight = 0;
    const std::string_view text = fields[1];
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), weight);
    if (error != std::errc{} || end != text.data() + text.size() || weight < WEIGHT_MIN || weight > WEIGHT_MAX) {
        return "weight '" + std::string(text) + "' is not a whole number from -2 to 10";
    }
    weights[row] = weight;
    seen[row] = 1;
    return {};
}

}  // namespace

ProgressReading parseProgressText(std::string_view text) {
    ProgressReading reading;
    if (text.size() > PROGRESS_TEXT_MAX) {
        reading.fault = "larger than " + std::to_string(PROGRESS_TEXT_MAX) + " bytes";
        return reading;
    }
    for (int32_t row = 1; row <= bankCountryCount(); ++row) reading.weights[row] = WEIGHT_START;
    QuizTable seen{};
    int lineNumber = 0;
    for (size_t start = 0; start < text.size(); ++lineNumber) {
        const size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = text.substr(start, end - start);
        if (line.ends_with('\r')) line.remove_suffix(1);
        start = end + 1;
        reading.fault = readLine(line, reading.weights, seen);
        if (!reading.fault.empty()) {
            reading.faultLine = lineNumber + 1;
            return reading;
        }
    }
    return reading;
}

std::string formatProgressText(const QuizTable& weights) {
    std::string text(HEADER);
    for (int32_t row = 1; row <= bankCountryCount(); ++row) {
        text += bankCountry(row);
        text += ' ';
        text += std::to_string(weights[row]);
        text += '\n';
    }
    return text;
}

// The picture of the study weights: a table with a bar per country.
//
// Country    Capital       Weight  Chance
// Peru       Lima               3    64 %  #############
// Brazil     Brasilia          10    13 %  ### learnt
#include "quiz/stats.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "console/console_setup.h"
#include "console/print.h"

namespace {

constexpr std::string_view COUNTRY_HEADING = "Country";
constexpr std::string_view CAPITAL_HEADING = "Capital";
constexpr std::string_view WEIGHT_HEADING = "Weight";
constexpr std::string_view CHANCE_HEADING = "Chance";
constexpr std::string_view LEARNT_MARK = " learnt";
constexpr size_t GAP = 2;  // blanks between columns
// What a terminal of 80 columns shows without wrapping; the bar shortens for long names.
constexpr size_t LINE_MAX = 79;
constexpr int BAR_MAX = 20;
constexpr int BAR_MIN = 8;
// The bar's cell: code page 437's full block where the screen shows it as one.
constexpr char BLOCK = '\xDB';
constexpr char PLAIN_BAR = '#';

struct Layout {
    size_t countryWidth;
    size_t capitalWidth;
    int barWidth;
    char barCell;
};

std::string padded(std::string_view text, size_t width) {
    std::string out(text);
    out.resize(std::max(width, text.size()), ' ');
    return out;
}

std::string rightAligned(std::string_view text, size_t width) {
    return std::string(width > text.size() ? width - text.size() : 0, ' ') + std::string(text);
}

// The widest a bar's row gets: a full bar, or a learnt country's bar with its mark.
size_t barRowWidth(int barWidth) {
    const int learntCells = barCells(chancePercent(LEARNT_WEIGHT), barWidth);
    return static_cast<size_t>(std::max(barWidth, learntCells + static_cast<int>(LEARNT_MARK.size())));
}

Layout layoutOf(const Deck& deck) {
    Layout layout{COUNTRY_HEADING.size(), CAPITAL_HEADING.size(), BAR_MAX, blockGlyphsShown() ? BLOCK : PLAIN_BAR};
    for (const DeckCountry& country : deck) {
        layout.countryWidth = std::max(layout.countryWidth, country.name.size());
        layout.capitalWidth = std::max(layout.capitalWidth, country.capital.size());
    }
    const size_t beforeBar =
        layout.countryWidth + layout.capitalWidth + WEIGHT_HEADING.size() + CHANCE_HEADING.size() + 4 * GAP;
    while (layout.barWidth > BAR_MIN && beforeBar + barRowWidth(layout.barWidth) > LINE_MAX) --layout.barWidth;
    return layout;
}

std::string columns(const Layout& layout, std::string_view country, std::string_view capital, std::string_view weight,
                    std::string_view chance) {
    const std::string gap(GAP, ' ');
    return padded(country, layout.countryWidth) + gap + padded(capital, layout.capitalWidth) + gap +
           rightAligned(weight, WEIGHT_HEADING.size()) + gap + rightAligned(chance, CHANCE_HEADING.size());
}

std::string countryLine(const Layout& layout, const DeckCountry& country, int32_t weight) {
    const int percent = chancePercent(weight);
    std::string line =
        columns(layout, country.name, country.capital, std::to_string(weight), std::to_string(percent) + " %");
    line +=
        std::string(GAP, ' ') + std::string(static_cast<size_t>(barCells(percent, layout.barWidth)), layout.barCell);
    if (weight >= LEARNT_WEIGHT) line += LEARNT_MARK;
    return line;
}

}  // namespace

int chancePercent(int32_t weight) { return static_cast<int>(std::lround(std::min(1.0, chanceOfWeight(weight)) * 100)); }

int barCells(int percent, int width) { return (percent * width + 50) / 100; }

void showStudyStats(const Deck& deck, const QuizTable& weights) {
    const Layout layout = layoutOf(deck);
    clearScreen(CLEAR_DEFAULT);
    printText(SCREEN, columns(layout, COUNTRY_HEADING, CAPITAL_HEADING, WEIGHT_HEADING, CHANCE_HEADING), PRINT_NEWLINE);
    int learnt = 0;
    for (size_t row = 1; row <= deck.size(); ++row) {
        printText(SCREEN, countryLine(layout, deck[row - 1], weights[row]), PRINT_NEWLINE);
        if (weights[row] >= LEARNT_WEIGHT) ++learnt;
    }
    printText(SCREEN, "", PRINT_NEWLINE);
    printText(SCREEN,
              "Learnt " + std::to_string(learnt) + " of " + std::to_string(deck.size()) + ": weight " +
                  std::to_string(LEARNT_WEIGHT) + " or more, asked in fewer than half of the rounds.",
              PRINT_NEWLINE);
    finishProgram();
}

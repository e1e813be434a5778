// A deck: the countries a quiz asks, each with its capital and the other answers it accepts under
// --lenient. A deck file is text: a line per country, "Country,Capital[,Alternative...]"; blank
// lines and lines that start with '#' are notes; a field may be quoted with '"' to hold commas.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "console/text.h"

// The room of the quiz's tables: rows 1 to 54.
constexpr int DECK_COUNTRIES_MAX = 54;
// Larger than any deck a person writes by far; anything larger is not one.
constexpr size_t DECK_TEXT_MAX = size_t{64} * 1024;

struct DeckCountry {
    Text name;
    Text capital;
    std::vector<Text> alternatives;  // the country's other capitals, accepted under --lenient
};

// 1 to DECK_COUNTRIES_MAX countries, in the order of the quiz's tables.
using Deck = std::vector<DeckCountry>;

struct DeckReading {
    Deck deck;
    int faultLine = 0;  // the line of the first fault, 1-based; 0 when the fault is the whole text
    std::string fault;  // empty when the text is a deck
};

DeckReading parseDeckText(std::string_view text);

// The decks built into the program, found by name (--deck NAME) wherever it runs.
#pragma once

#include <span>
#include <string_view>

#include "quiz/deck.h"

struct ShippedDeck {
    std::string_view name;
    std::string_view text;  // a deck file's text
};

// The deck a quiz asks when none is named: the twelve countries of South America.
constexpr std::string_view DEFAULT_DECK = "south-america";

// Every shipped deck, the default first.
std::span<const ShippedDeck> shippedDecks();
// The shipped deck of that name, or nullptr.
const ShippedDeck* findShippedDeck(std::string_view name);
// The countries of a shipped deck (whose text the tests hold to be a deck's).
Deck deckOf(const ShippedDeck& shipped);
const Deck& defaultDeck();

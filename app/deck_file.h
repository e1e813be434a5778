// The deck of --deck NAME|FILE: a shipped deck by its name, or a deck file.
#pragma once

#include <optional>
#include <string>

#include "quiz/deck.h"

// Takes the deck into `deck`. A name that is no shipped deck's is read as a deck file; a file
// that cannot be read or is no deck is refused, before anything is drawn, with a message on
// standard error naming the file (and the line at fault), and gives the exit status.
std::optional<int> takeDeck(const std::string& nameOrFile, Deck& deck);

// The list of --deck list: each shipped deck's name and size.
std::string shippedDeckList();

// The deck of --deck: found among the shipped decks, or read from a file and parsed.
#include "app/deck_file.h"

#include <algorithm>
#include <string_view>

#include "app/messages.h"
#include "platform/exit_status.h"
#include "platform/failure_message.h"
#include "platform/read_file.h"
#include "quiz/shipped_decks.h"

namespace {

// Every message about a deck file: "capital-quiz: FILE:LINE: what is wrong" (without the line
// when the fault is the whole file). The file's name and the words it quotes are made fit for a
// message.
int refuseDeck(const std::string& file, int line, std::string_view fault) {
    std::string place = printableName(file);
    if (line > 0) place += ':' + std::to_string(line);
    platform::writeErrorLine(platform::failureMessage(place, printableName(fault)));
    return platform::EXIT_USAGE;
}

}  // namespace

std::optional<int> takeDeck(const std::string& nameOrFile, Deck& deck) {
    if (const ShippedDeck* shipped = findShippedDeck(nameOrFile)) {
        deck = deckOf(*shipped);
        return std::nullopt;
    }
    std::string text;
    const platform::FileResult read = platform::readFile(nameOrFile, DECK_TEXT_MAX, text);
    if (read.outcome == platform::FileOutcome::TooLarge) {
        return refuseDeck(nameOrFile, 0, "not a deck: larger than " + std::to_string(DECK_TEXT_MAX) + " bytes");
    }
    if (read.outcome != platform::FileOutcome::Done) {
        return refuseDeck(nameOrFile, 0, "no deck of this name (see --deck list), nor a file to read: " + read.reason);
    }
    const DeckReading reading = parseDeckText(text);
    if (reading.faultLine > 0) return refuseDeck(nameOrFile, reading.faultLine, reading.fault);
    if (!reading.fault.empty()) return refuseDeck(nameOrFile, 0, "not a deck: " + reading.fault);
    deck = reading.deck;
    return std::nullopt;
}

std::string shippedDeckList() {
    const auto nameLength = [](const ShippedDeck& shipped) { return shipped.name.size(); };
    const size_t nameWidth = nameLength(std::ranges::max(shippedDecks(), {}, nameLength)) + 2;
    std::string list;
    for (const ShippedDeck& shipped : shippedDecks()) {
        std::string name(shipped.name);
        name.resize(nameWidth, ' ');
        list += name + std::to_string(deckOf(shipped).size()) + " countries";
        list += shipped.name == DEFAULT_DECK ? " (the default)\n" : "\n";
    }
    return list;
}

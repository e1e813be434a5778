// Decks: a deck file's text as a person writes it, the texts refused with the line at fault, and
// the shipped decks.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "quiz/deck.h"
#include "quiz/progress_text.h"
#include "quiz/shipped_decks.h"

namespace {

TEST(DeckTest, ADeckFileIsReadAsAPersonWritesIt) {
    const DeckReading reading = parseDeckText(
        "# capitals\r\n"
        "\n"
        "  Bolivia , La Paz,Sucre  \r\n"
        "\t# a note\n"
        "\"Korea, South\",Seoul\n"
        "Peru,\"Lima\" , \" Ciudad de los Reyes \"\n"
        "Chile,Santiago");
    EXPECT_EQ(reading.fault, "");
    ASSERT_EQ(reading.deck.size(), 4U);
    EXPECT_EQ(reading.deck[0].name, "Bolivia");
    EXPECT_EQ(reading.deck[0].capital, "La Paz");
    EXPECT_EQ(reading.deck[0].alternatives, std::vector<Text>{"Sucre"});
    EXPECT_EQ(reading.deck[1].name, "Korea, South");
    EXPECT_EQ(reading.deck[2].capital, "Lima");
    EXPECT_EQ(reading.deck[2].alternatives, std::vector<Text>{"Ciudad de los Reyes"});
    EXPECT_EQ(reading.deck[3].capital, "Santiago");
    EXPECT_TRUE(reading.deck[3].alternatives.empty());
}

TEST(DeckTest, AnyOtherTextIsRefusedAtItsLine) {
    std::string fiftyFive;
    for (int i = 1; i <= 55; ++i) fiftyFive += "Country " + std::to_string(i) + ",Capital\n";
    struct Case {
        std::string text;
        int line;
        std::string fault;
    };
    const Case cases[] = {
        {"Peru,Lima\nChile Santiago\n", 2, "no comma between a country and its capital"},
        {",Lima\n", 1, "no country name"},
        {"Peru,\n", 1, "no capital"},
        {"Peru,  ,Cuzco\n", 1, "no capital"},
        {"Bolivia,La Paz,\n", 1, "an empty alternative"},
        {"\"#1\",Lima\n", 1, "a country name that starts with '#'"},
        {"Peru,Lima\n# note\nPeru,Cuzco\n", 3, "Peru given twice"},
        {"\"Peru,Lima\n", 1, "a quotation mark that is not closed"},
        {"\"Peru\" x,Lima\n", 1, "text after a closing quotation mark"},
        {"Colombia,Bogot\xC3\xA1\n", 1, "a character outside plain ASCII, which not every console shows"},
        {"Colombia,Bogot\xA0\n", 1, "a character outside plain ASCII, which not every console shows"},
        {std::string("Peru,Li\0ma\n", 11), 1, "not text"},
        {"Peru,Lima\x1b[2J\n", 1, "not text"},
        {fiftyFive, 55, "more than 54 countries"},
        {"", 0, "no countries"},
        {"# nothing but notes\n\n", 0, "no countries"},
        {std::string(DECK_TEXT_MAX + 1, '#'), 0, "larger than 65536 bytes"},
    };
    for (const Case& c : cases) {
        const DeckReading reading = parseDeckText(c.text);
        EXPECT_EQ(reading.faultLine, c.line) << c.text.substr(0, 40);
        EXPECT_EQ(reading.fault, c.fault) << c.text.substr(0, 40);
    }
    fiftyFive.resize(fiftyFive.rfind("Country 55"));
    EXPECT_EQ(parseDeckText(fiftyFive).deck.size(), 54U);
}

// The progress file of a deck keeps its countries, names with blanks included, and refuses
// another deck's.
TEST(DeckTest, AProgressFileKeepsItsDecksCountries) {
    const Deck africa = deckOf(*findShippedDeck("africa"));
    QuizTable weights{};
    for (size_t row = 1; row <= africa.size(); ++row) weights[row] = static_cast<int32_t>(row % 13) - 2;
    const std::string text = formatProgressText(weights, africa);
    EXPECT_NE(text.find("\nSouth Africa "), std::string::npos);
    const ProgressReading reading = parseProgressText(text, africa);
    EXPECT_EQ(reading.fault, "");
    EXPECT_EQ(reading.weights, weights);
    EXPECT_EQ(parseProgressText("Central  African Republic 3\n", africa).fault,
              "unknown country 'Central  African Republic'");
    EXPECT_EQ(parseProgressText(text, defaultDeck()).fault, "unknown country 'Algeria'");
}

TEST(DeckTest, EveryShippedDeckIsADeckOfItsContinentsStates) {
    const std::map<std::string, size_t> sizes{{"south-america", 12}, {"north-america", 23}, {"europe", 44},
                                              {"africa", 54},        {"asia", 48},          {"oceania", 14}};
    std::set<Text> countries;
    size_t total = 0;
    for (const ShippedDeck& shipped : shippedDecks()) {
        const DeckReading reading = parseDeckText(shipped.text);
        EXPECT_EQ(reading.fault, "") << shipped.name << ":" << reading.faultLine;
        EXPECT_EQ(reading.deck.size(), sizes.at(std::string(shipped.name)));
        for (const DeckCountry& country : reading.deck) countries.insert(country.name);
        total += reading.deck.size();
    }
    EXPECT_EQ(total, 193U + 2U);  // the members of the United Nations and its two observer states
    EXPECT_EQ(countries.size(), total);
    EXPECT_EQ(shippedDecks().front().name, DEFAULT_DECK);
    EXPECT_EQ(findShippedDeck("atlantis"), nullptr);
}

// The first bank exactly, with Sucre beside La Paz.
TEST(DeckTest, TheDefaultDeckIsTheFirstBank) {
    const std::vector<std::pair<Text, Text>> bank{
        {"Peru", "Lima"},       {"Brazil", "Brasilia"},   {"Argentina", "Buenos Aires"}, {"Chile", "Santiago"},
        {"Colombia", "Bogota"}, {"Venezuela", "Caracas"}, {"Bolivia", "La Paz"},         {"Uruguay", "Montevideo"},
        {"Ecuador", "Quito"},   {"Guyana", "Georgetown"}, {"Paraguay", "Asuncion"},      {"Suriname", "Paramaribo"},
    };
    const Deck& deck = defaultDeck();
    ASSERT_EQ(deck.size(), bank.size());
    for (size_t i = 0; i < bank.size(); ++i) {
        EXPECT_EQ(deck[i].name, bank[i].first);
        EXPECT_EQ(deck[i].capital, bank[i].second);
        EXPECT_EQ(deck[i].alternatives, deck[i].name == "Bolivia" ? std::vector<Text>{"Sucre"} : std::vector<Text>{});
    }
}

// The countries with more than one capital, and capitals that moved or are often mistaken.
TEST(DeckTest, ShippedCapitalsAndTheirAlternatives) {
    std::map<Text, DeckCountry> all;
    for (const ShippedDeck& shipped : shippedDecks()) {
        for (const DeckCountry& country : deckOf(shipped)) all[country.name] = country;
    }
    const std::vector<DeckCountry> expected{
        {"South Africa", "Pretoria", {"Cape Town", "Bloemfontein"}},
        {"Eswatini", "Mbabane", {"Lobamba"}},
        {"Benin", "Porto-Novo", {"Cotonou"}},
        {"Netherlands", "Amsterdam", {"The Hague"}},
        {"Malaysia", "Kuala Lumpur", {"Putrajaya"}},
        {"Sri Lanka", "Sri Jayawardenepura Kotte", {"Colombo"}},
        {"Tanzania", "Dodoma", {"Dar es Salaam"}},
        {"Cote d'Ivoire", "Yamoussoukro", {"Abidjan"}},
        {"Burundi", "Gitega", {"Bujumbura"}},
        {"Equatorial Guinea", "Ciudad de la Paz", {"Malabo"}},
        {"Kiribati", "South Tarawa", {"Tarawa"}},
        {"Myanmar", "Naypyidaw", {}},
        {"Kazakhstan", "Astana", {}},
        {"Palau", "Ngerulmud", {}},
        {"Nauru", "Yaren", {}},
        {"Nigeria", "Abuja", {}},
        {"Australia", "Canberra", {}},
        {"Canada", "Ottawa", {}},
        {"Turkiye", "Ankara", {}},
        {"Switzerland", "Bern", {}},
        {"Morocco", "Rabat", {}},
        {"Vatican City", "Vatican City", {}},
    };
    for (const DeckCountry& country : expected) {
        ASSERT_EQ(all.count(country.name), 1U) << country.name;
        EXPECT_EQ(all[country.name].capital, country.capital);
        EXPECT_EQ(all[country.name].alternatives, country.alternatives) << country.name;
    }
}

}  // namespace

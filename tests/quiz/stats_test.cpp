// The picture of --stats: the chance of each weight, the bars, and the table as it is shown.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "quiz/shipped_decks.h"
#include "quiz/stats.h"
#include "tests/console_fixture.h"

namespace {

TEST(StatsTest, ChancesAndBarsOfEveryWeight) {
    const int percents[] = {100, 100, 100, 100, 80, 64, 51, 41, 33, 26, 21, 17, 13};
    for (int32_t weight = WEIGHT_MIN; weight <= WEIGHT_MAX; ++weight) {
        EXPECT_EQ(chancePercent(weight), percents[weight - WEIGHT_MIN]) << weight;
    }
    EXPECT_EQ(barCells(100, 20), 20);
    EXPECT_EQ(barCells(64, 20), 13);  // 12.8
    EXPECT_EQ(barCells(13, 20), 3);   // 2.6
    EXPECT_EQ(barCells(41, 10), 4);   // 4.1
    EXPECT_EQ(barCells(0, 20), 0);
}

class StatsPictureTest : public ConsoleFixture<> {
protected:
    // The picture's lines as printed, with the exit status it ends with.
    std::string picture(const Deck& deck, const QuizTable& weights) {
        EXPECT_THROW(showStudyStats(deck, weights), platform::MemoryConsole::Exited);
        EXPECT_EQ(console.exitStatus, 0);
        return console.output;
    }
};

TEST_F(StatsPictureTest, ATableWithABarPerCountryAndTheLearntMarked) {
    openRedirected();
    QuizTable weights{};
    weights.fill(WEIGHT_START);
    weights[1] = 3;
    weights[2] = 10;
    weights[7] = -2;
    weights[4] = LEARNT_WEIGHT;
    const std::string text = picture(defaultDeck(), weights);
    EXPECT_TRUE(
        text.starts_with("Country    Capital       Weight  Chance\r\n"
                         "Peru       Lima               3    64 %  #############\r\n"
                         "Brazil     Brasilia          10    13 %  ### learnt\r\n"
                         "Argentina  Buenos Aires       1   100 %  ####################\r\n"
                         "Chile      Santiago           5    41 %  ######## learnt\r\n"))
        << text;
    EXPECT_NE(text.find("Bolivia    La Paz            -2   100 %  ####################\r\n"), std::string::npos);
    EXPECT_TRUE(
        text.ends_with("Suriname   Paramaribo         1   100 %  ####################\r\n\r\n"
                       "Learnt 2 of 12: weight 5 or more, asked in fewer than half of the rounds.\r\n"))
        << text;
}

// A console that shows code page 437's blocks gets them; the screen is cleared first.
TEST_F(StatsPictureTest, BlocksWhereTheScreenShowsThem) {
    console.outputIsConsole = true;
    console.blockGlyphs = true;
    QuizTable weights{};
    weights.fill(WEIGHT_MAX);
    picture(defaultDeck(), weights);
    EXPECT_EQ(console.rowText(1).substr(0, 51), "Peru       Lima              10    13 %  \xDB\xDB\xDB learnt");
    EXPECT_EQ(console.cursor().y, 15);  // on a fresh line below the text
}

// The bar shortens so that the widest shipped decks fit an 80-column terminal.
TEST_F(StatsPictureTest, EveryShippedDeckFitsEightyColumns) {
    for (const ShippedDeck& shipped : shippedDecks()) {
        openRedirected();
        QuizTable weights{};
        weights.fill(WEIGHT_START);
        weights[1] = LEARNT_WEIGHT;
        std::istringstream lines(picture(deckOf(shipped), weights));
        for (std::string line; std::getline(lines, line);) {
            EXPECT_LE(line.size(), 79U + 1U) << shipped.name << ": " << line;  // and its CR
        }
    }
}

}  // namespace

// The progress file's text: what is written reads back, what a person may write is read, and any
// other text is refused with the line at fault.
#include <gtest/gtest.h>

#include <string>

#include "quiz/progress_text.h"

namespace {

QuizTable someWeights() {
    QuizTable weights{};
    const int32_t values[] = {-2, 10, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    for (int32_t row = 1; row <= 12; ++row) weights[row] = values[row - 1];
    return weights;
}

TEST(ProgressTextTest, WhatIsWrittenReadsBack) {
    const std::string text = formatProgressText(someWeights(), defaultDeck());
    EXPECT_TRUE(text.starts_with("# ")) << text;
    EXPECT_NE(text.find("\nPeru -2\nBrazil 10\nArgentina 0\n"), std::string::npos) << text;
    const ProgressReading reading = parseProgressText(text, defaultDeck());
    EXPECT_EQ(reading.fault, "");
    EXPECT_EQ(reading.weights, someWeights());
}

TEST(ProgressTextTest, APersonsEditsAreRead) {
    const ProgressReading reading = parseProgressText("\n  Chile\t 4  \r\n# a note\r\n\nPeru -1", defaultDeck());
    EXPECT_EQ(reading.fault, "");
    QuizTable expected{};
    for (int32_t row = 1; row <= 12; ++row) expected[row] = WEIGHT_START;
    expected[4] = 4;
    expected[1] = -1;
    EXPECT_EQ(reading.weights, expected);
    EXPECT_EQ(parseProgressText("", defaultDeck()).fault, "");  // a new file: every country starts afresh
}

TEST(ProgressTextTest, AnyOtherTextIsRefusedAtItsLine) {
    struct Case {
        std::string text;
        int line;
        std::string fault;
    };
    const Case cases[] = {
        {"Peru 1\nAtlantis 3\n", 2, "unknown country 'Atlantis'"},
        {"peru 1\n", 1, "unknown country 'peru'"},
        {"Peru 11\n", 1, "weight '11' is not a whole number from -2 to 10"},
        {"Peru -3\n", 1, "weight '-3' is not a whole number from -2 to 10"},
        {"Peru 2.5\n", 1, "weight '2.5' is not a whole number from -2 to 10"},
        {"Peru +2\n", 1, "weight '+2' is not a whole number from -2 to 10"},
        {"Peru 99999999999\n", 1, "weight '99999999999' is not a whole number from -2 to 10"},
        {"Peru\n", 1, "not a country and its weight"},
        {"Peru 1 2\n", 1, "unknown country 'Peru 1'"},
        {"Peru 1\n# note\nPeru 2\n", 3, "Peru given twice"},
        {"Peru 1\nChile \x01\x02\xff\n", 2, "not plain text"},
        {std::string("Peru 1\0\n", 8), 1, "not plain text"},
        {std::string(PROGRESS_TEXT_MAX + 1, '#'), 0, "larger than 65536 bytes"},
    };
    for (const Case& c : cases) {
        const ProgressReading reading = parseProgressText(c.text, defaultDeck());
        EXPECT_EQ(reading.faultLine, c.line) << c.text;
        EXPECT_EQ(reading.fault, c.fault) << c.text;
    }
}

}  // namespace

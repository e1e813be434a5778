// Answer fields: the typed line and redirected input read as text fields, and the put-back bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/input_field.h"
#include "console/input_field_internal.h"
#include "tests/console_fixture.h"

namespace {

class InputFieldTest : public ConsoleFixture<> {
protected:
    void SetUp() override { openRedirected(); }

    // Every answer a typed line gives, as the line editor hands it over.
    Text typedAnswer(const std::string& line) {
        beginTypedAnswer(line);
        Text answer;
        inputString(answer);
        return answer;
    }

    // The first answers read from a fresh redirected input holding the bytes.
    std::vector<Text> streamAnswers(const std::string& bytes, int count) {
        openRedirected();
        console.stdinBytes = bytes;
        beginStreamAnswer();
        std::vector<Text> answers(count);
        for (Text& answer : answers) inputString(answer);
        return answers;
    }
};

// What one line gives as the answer, whether typed or read as the first field of the stream.
TEST_F(InputFieldTest, OneLineGivesItsFirstField) {
    struct Case {
        std::string line;
        Text answer;
    };
    const Case cases[] = {
        {"", ""},
        {"Lima", "Lima"},
        {"  Lima", "Lima"},
        {"\t Lima", "Lima"},
        {"Lima ", "Lima "},
        {"Buenos Aires", "Buenos Aires"},
        {"Lima, Peru", "Lima"},
        {"\"Lima, Peru\"", "Lima, Peru"},
        {"\"Lima", "Lima"},
        {"Li\"ma", "Li\"ma"},
        {"   \t  ", ""},
        {"Lim\xff", "Lim\xff"},
        {"\"\"", ""},
        {",Lima", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(typedAnswer(c.line), c.answer) << "typed: " << c.line;
        EXPECT_EQ(streamAnswers(c.line + "\n", 1)[0], c.answer) << "stream: " << c.line;
    }
}

TEST_F(InputFieldTest, LongLinesAreCutAtTheFieldSize) {
    const std::string line(5000, 'x');
    EXPECT_EQ(typedAnswer(line), std::string(INPUT_FIELD_MAX, 'x'));
    // On the stream the rest is left for the next answer.
    EXPECT_EQ(streamAnswers(line + "\nLima\n", 3),
              (std::vector<Text>{std::string(4096, 'x'), std::string(904, 'x'), "Lima"}));
}

// The stream carries over from answer to answer.
TEST_F(InputFieldTest, StreamAnswersFollowOneAnother) {
    struct Case {
        std::string bytes;
        std::vector<Text> answers;
    };
    const Case cases[] = {
        {"Lima,Quito\nSantiago\n", {"Lima", "Quito", "Santiago"}},
        {"Lima\r\nQuito\rSantiago", {"Lima", "Quito", "Santiago"}},
        {"\"Lima\"x,Quito\n", {"Lima", "x", "Quito"}},
        {"\"Lima\"  ,Quito\n", {"Lima", "Quito"}},
        {"\"Lima\"\r\nQuito", {"Lima", "Quito"}},
        {std::string(4096, 'x') + "\r\nLima", {std::string(4096, 'x'), "Lima"}},
        {"\"Li\nma\"", {"Li", "ma\""}},
        {std::string("Li\0ma,Quito\n", 12), {"Li", "Quito"}},
        {"Lima", {"Lima", "", ""}},
        {"", {"", ""}},
        {",,,", {"", "", "", ""}},
        {"\r\r\r", {"", "", "", ""}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(streamAnswers(c.bytes, static_cast<int>(c.answers.size())), c.answers) << c.bytes;
    }
}

// An answer is given while the input lasts, if only by a line end; one asked for after its end
// never was. A typed line is always given, even empty.
TEST_F(InputFieldTest, AnswersAfterTheEndOfTheInputWereNeverGiven) {
    struct Case {
        std::string bytes;
        std::vector<bool> given;
    };
    const Case cases[] = {
        {"", {false, false}},      {"Lima\n", {true, false}},   {"Lima", {true, false}},       {"Lima,", {true, false}},
        {"Lima\r", {true, false}}, {"\"Lima\"", {true, false}}, {"\n\n", {true, true, false}},
    };
    for (const Case& c : cases) {
        openRedirected();
        console.stdinBytes = c.bytes;
        beginStreamAnswer();
        std::vector<bool> given;
        for (size_t k = 0; k < c.given.size(); ++k) {
            Text answer;
            inputString(answer);
            given.push_back(answerGiven());
        }
        EXPECT_EQ(given, c.given) << c.bytes;
    }
    typedAnswer("");
    EXPECT_TRUE(answerGiven());
}

// A CR ends the answer without a look at the next byte; the LF of a CR LF is used up when it
// comes. It is no input of its own: it neither starts another round nor begins an answer.
TEST_F(InputFieldTest, TheLfAfterALineEndingCrIsNoFurtherInput) {
    EXPECT_EQ(streamAnswers("Lima\r\n", 1)[0], "Lima");
    EXPECT_FALSE(awaitInputByte());
    EXPECT_EQ(streamAnswers("Lima\r\nQuito\n", 1)[0], "Lima");
    EXPECT_TRUE(awaitInputByte());
    Text next;
    inputString(next);
    EXPECT_EQ(next, "Quito");
}

TEST_F(InputFieldTest, RedirectedBeginInputWritesNothing) {
    console.stdinBytes = "Lima\n";
    const Text prompt = "ignored";
    beginInput(&prompt, -1, -1);
    Text answer;
    inputString(answer);
    EXPECT_EQ(answer, "Lima");
    EXPECT_TRUE(console.output.empty());
}

TEST_F(InputFieldTest, PutBackHoldsFourBytesAtMost) {
    beginStreamAnswer();
    console.stdinBytes = std::string(1, 'z');  // not a literal: GCC 12 at -O3 warns falsely of an overlap
    for (uint8_t b : {'a', 'b', 'c', 'd', 'e'}) putBackInputByte(b);
    std::string read;
    for (int c = nextInputByte(); c != -1; c = nextInputByte()) read += static_cast<char>(c);
    EXPECT_EQ(read, "dcbaz");
}

}  // namespace

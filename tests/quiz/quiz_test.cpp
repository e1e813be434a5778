// The quiz: round selection, asking and checking, the summary and the replay wait.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "console/console_state.h"
#include "console/keys.h"
#include "platform/keyboard_layout.h"
#include "quiz/quiz.h"
#include "random/random.h"
#include "random/random_internal.h"
#include "tests/console_fixture.h"

namespace {

class QuizTest : public ConsoleFixture<> {
protected:
    void SetUp() override {
        openRedirected();
        resetRandomState();
        resetQuizState();
        fillQuestionBank();
    }

    void setWeights(const std::vector<int32_t>& weights) {
        for (size_t i = 0; i < weights.size(); ++i) quizState().StudyWeight[i + 1] = weights[i];
    }

    // Starts a round as the round loop does, and selects.
    static void selectFreshRound() {
        startRound();
        selectRound();
    }

    // The draws taken since seeding with 0: where the next draw stands in that seed's sequence.
    static int drawsSinceSeedZero() {
        const double next = nextRandom(1.0f);
        seedRandom(0, 0);
        for (int taken = 0; taken < 1000; ++taken) {
            if (nextRandom(1.0f) == next) return taken;
        }
        return -1;
    }

    std::vector<int32_t> slots() const {
        const QuizState& quiz = quizState();
        return {quiz.RoundOrder.begin() + 1, quiz.RoundOrder.begin() + 13};
    }
};

// Each country draws once against the chance its weight gives, and a country taken draws slots
// until it meets a free one.
TEST_F(QuizTest, SelectionDrawsAChancePerCountryThenSlotsUntilAFreeOne) {
    struct Case {
        std::vector<int32_t> weights;
        int draws;
        std::vector<int32_t> slots;
    };
    const Case cases[] = {
        {std::vector<int32_t>(12, 1), 56, {6, 12, 9, 1, 10, 7, 5, 3, 11, 2, 8, 4}},
        {std::vector<int32_t>(12, 10), 12, std::vector<int32_t>(12, 0)},
        {{2, 4, 6, 8, 10, 1, -2, 3, 5, 7, 9, 0}, 21, {0, 0, 0, 1, 0, 10, 7, 9, 0, 11, 12, 6}},
    };
    for (const Case& c : cases) {
        seedRandom(0, 0);
        setWeights(c.weights);
        selectFreshRound();
        EXPECT_EQ(slots(), c.slots);
        const auto filled = std::ranges::count_if(c.slots, [](int32_t row) { return row != 0; });
        EXPECT_EQ(quizState().askedCount, filled);
        EXPECT_EQ(drawsSinceSeedZero(), c.draws);
    }
}

TEST_F(QuizTest, SecondSelectionContinuesTheSequence) {
    seedRandom(0, 0);
    selectFreshRound();
    selectFreshRound();
    EXPECT_EQ(slots(), (std::vector<int32_t>{9, 7, 11, 8, 6, 1, 3, 12, 5, 4, 10, 2}));
    EXPECT_EQ(drawsSinceSeedZero(), 56 + 37);
}

// Three questions as a user meets them: one right, two wrong, then the summary.
TEST_F(QuizTest, QuestionsAndSummaryPrintTheirExactBytes) {
    console.stdinBytes = "Santiago\nPotosi\nlima\n";
    QuizState& quiz = quizState();
    startRound();
    quiz.askedCount = 3;
    askQuestion(4);
    askQuestion(7);
    askQuestion(1);
    showRoundSummary();
    EXPECT_EQ(console.output,
              " 1 of 3\r\nName the capital of Chile\r\nCorrect!\r\n"
              " 2 of 3\r\nName the capital of Bolivia\r\nIncorrect\r\nCorrect answer is La Paz\r\n"
              " 3 of 3\r\nName the capital of Peru\r\nIncorrect\r\nCorrect answer is Lima\r\n"
              "Study round over!\r\n 1of 3correct.\r\nMissed:\r\nBolivia , La Paz\r\nPeru , Lima\r\n");
    EXPECT_EQ(quiz.score, 1);
    EXPECT_EQ(quiz.missedCount, 2);
    EXPECT_EQ(quiz.MissedList[1], 7);
    EXPECT_EQ(quiz.MissedList[2], 1);
    EXPECT_EQ(quiz.StudyWeight[4], 2);
    EXPECT_EQ(quiz.StudyWeight[7], 0);
}

// Under --lenient the learner also sees what a folded answer was taken for, and the weights move
// by the verdict; without it the same answers are wrong.
TEST_F(QuizTest, LenientAnswersAreRightAndShowTheExactSpelling) {
    const auto verdicts = [&](bool lenient) {
        openRedirected();
        resetQuizState();
        fillQuestionBank();
        QuizState& quiz = quizState();
        quiz.lenient = lenient;
        console.stdinBytes = "Asunci\xC3\xB3n\nSUCRE\nla paz\nLima\nPotosi\n";
        std::string lines;
        for (const int32_t row : {11, 7, 7, 1, 7}) {
            console.output.clear();
            askQuestion(row);
            lines += console.output.substr(console.output.find("\r\n", console.output.find("Name the")) + 2);
        }
        return std::make_pair(lines, quiz.StudyWeight[7]);
    };
    EXPECT_EQ(verdicts(true), std::make_pair(std::string("Correct!\r\n(Asuncion)\r\nCorrect!\r\n(Sucre)\r\n"
                                                         "Correct!\r\n(La Paz)\r\nCorrect!\r\n"
                                                         "Incorrect\r\nCorrect answer is La Paz\r\n"),
                                             2));
    EXPECT_EQ(verdicts(false), std::make_pair(std::string("Incorrect\r\nCorrect answer is Asuncion\r\n"
                                                          "Incorrect\r\nCorrect answer is La Paz\r\n"
                                                          "Incorrect\r\nCorrect answer is La Paz\r\nCorrect!\r\n"
                                                          "Incorrect\r\nCorrect answer is La Paz\r\n"),
                                              -2));
}

TEST_F(QuizTest, WeightsStayWithinTheirLimits) {
    console.stdinBytes = "Lima\nLima\nx\nx\nx\nx\n";
    QuizState& quiz = quizState();
    quiz.StudyWeight[1] = 9;
    askQuestion(1);
    askQuestion(1);
    EXPECT_EQ(quiz.StudyWeight[1], 10);
    for (int i = 0; i < 4; ++i) askQuestion(1);
    EXPECT_EQ(quiz.StudyWeight[1], 6);
    quiz.StudyWeight[1] = -1;
    console.stdinBytes += "x\nx\n";
    askQuestion(1);
    askQuestion(1);
    EXPECT_EQ(quiz.StudyWeight[1], -2);
}

TEST_F(QuizTest, AnswersMustMatchByteForByte) {
    EXPECT_EQ(compareText("Lima", "Lima"), 0);
    for (const char* wrong : {"lima", "LIMA", "Lima.", "", "Lima "}) EXPECT_NE(compareText(wrong, "Lima"), 0) << wrong;
    EXPECT_NE(compareText("Bogot\xe1", "Bogota"), 0);
    EXPECT_EQ(compareText(Text("a\0b", 3), Text("a\0b", 3)), 0);
    EXPECT_NE(compareText(Text("a\0b", 3), Text("a\0c", 3)), 0);
}

TEST_F(QuizTest, SummaryOfARoundWithoutQuestions) {
    showRoundSummary();
    EXPECT_EQ(console.output, "Study round over!\r\n 0of 0correct.\r\nMissed:\r\n");
}

TEST_F(QuizTest, RedirectedReplayWaitTakesNoByteAndEndsWithTheInput) {
    console.stdinBytes = "Lima\n";
    waitForReplayKey();
    EXPECT_EQ(console.output, "Press a key to play again\r\n");
    startRound();
    quizState().askedCount = 1;
    askQuestion(1);  // the byte the wait saw still begins the next answer
    EXPECT_NE(console.output.find("Correct!"), std::string::npos);
    EXPECT_THROW(waitForReplayKey(), platform::MemoryConsole::Exited);
    EXPECT_EQ(console.exitStatus, 0);
}

}  // namespace

namespace {

// The replay wait at a console: keys come from the keyboard layer.
class ConsoleReplayTest : public ConsoleFixture<> {
protected:
    void SetUp() override {
        openRedirectedOutput();  // plain output keeps the check on the printed bytes simple
        resetQuizState();
    }
};

TEST_F(ConsoleReplayTest, APendingKeyEndsTheWaitAtOnce) {
    console.typeText("ab");
    waitForReplayKey();
    EXPECT_EQ(console.output, "Press a key to play again\r\n");
    EXPECT_TRUE(console.waits.empty());
    waitForReplayKey();  // the second key is still there for the next wait
    EXPECT_TRUE(console.waits.empty());
}

TEST_F(ConsoleReplayTest, TheWaitSleepsUntilAKeyArrives) {
    int idle = 0;
    console.onIdle = [&] {
        if (++idle == 3) console.typeKey({true, 1, platform::vk::F1, platform::functionKeyScanCode(1), 0, 0});
    };
    waitForReplayKey();
    EXPECT_EQ(idle, 3);
    EXPECT_EQ(console.waits, (std::vector<int>{-1, -1, -1}));
    EXPECT_EQ(pollKey(), "");  // both bytes of the extended key went together
}

TEST_F(ConsoleReplayTest, ACloseRequestEndsTheWait) {
    setUpKeyboard();
    console.onIdle = [&] { console.raiseControlEvent(platform::control_event::Close); };
    waitForReplayKey();
    EXPECT_EQ(pollKey(), "");
}

}  // namespace

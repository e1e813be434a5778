// How a run starts: a given seed, and study weights carried in and told out after every answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "console/console_state.h"
#include "platform/testing/memory_console.h"
#include "quiz/quiz.h"
#include "random/random_internal.h"

namespace {

class QuizSetupTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetConsoleState();
        resetRandomState();
        platform::setPlatform(&console);
    }

    // A whole run on redirected answers: its transcript, up to the end of the input.
    std::string transcript(const QuizSetup& setup, const std::string& answers) {
        resetConsoleState();
        resetRandomState();
        console = platform::MemoryConsole::redirected();
        console.stdinBytes = answers;
        EXPECT_THROW(runQuiz(setup), platform::MemoryConsole::Exited);
        return console.output;
    }

    platform::MemoryConsole console = platform::MemoryConsole::redirected();
};

QuizSetup seededWith(double seed) {
    QuizSetup setup;
    setup.seed = seed;
    return setup;
}

constexpr const char* ANSWERS = "Lima,Brasilia,Buenos Aires,x\nSantiago\n\nQuito,Caracas\n";

TEST_F(QuizSetupTest, ASeedDrawsAsATimerReadingOfThatManySeconds) {
    const std::string seeded = transcript(seededWith(7), ANSWERS);
    console.frequency = 1000;
    console.counter = 7999;  // 7.999 s: the whole seconds seed the source
    resetRandomState();
    resetConsoleState();
    console.stdinBytes = ANSWERS;
    console.output.clear();
    EXPECT_THROW(runQuiz(), platform::MemoryConsole::Exited);
    EXPECT_EQ(console.output, seeded);
    EXPECT_NE(transcript(seededWith(8), ANSWERS), seeded);
}

// The answers asked for after the end of the input were never given: they count wrong in the
// round, as always, but leave the weights that are kept as they were, and nothing is told.
TEST_F(QuizSetupTest, WeightsCarriedInChooseTheRoundAndEveryGivenAnswerTellsThemOut) {
    static std::vector<QuizTable> told;
    told.clear();
    QuizTable weights{};
    weights.fill(WEIGHT_MAX);
    weights[1] = WEIGHT_MIN;  // Peru alone is certain to be asked
    QuizSetup setup{
        .seed = 3, .studyWeights = weights, .weightsChanged = [](const QuizTable& w) { told.push_back(w); }};
    const std::string output = transcript(setup, "Lima\n");
    ASSERT_EQ(told.size(), 1U);
    EXPECT_EQ(told.front()[1], WEIGHT_MIN + 1);
    EXPECT_NE(output.find("Name the capital of Peru\r\nCorrect!\r\n"), std::string::npos) << output;
    ASSERT_GT(quizState().missedCount, 0) << output;
    EXPECT_EQ(quizState().StudyWeight, told.front());
    // Without a progress file the same answers change the weights as they always have.
    setup.weightsChanged = nullptr;
    EXPECT_EQ(transcript(setup, "Lima\n"), output);
    EXPECT_EQ(quizState().StudyWeight[quizState().MissedList[1]], WEIGHT_MAX - 1);
}

// --rounds: after the last round the session's summary takes the place of the replay prompt and
// the program ends with status 0, even with input left for more rounds.
TEST_F(QuizSetupTest, ASessionOfRoundsEndsWithItsSummary) {
    QuizSetup setup = seededWith(7);
    setup.rounds = 2;
    const std::string output = transcript(setup, std::string(ANSWERS) + std::string(200, '\n'));
    EXPECT_EQ(console.exitStatus, 0);
    const QuizState& quiz = quizState();
    EXPECT_EQ(quiz.roundsPlayed, 2);
    const size_t second = output.find("Press a key to play again\r\n");
    ASSERT_NE(second, std::string::npos);
    EXPECT_EQ(output.find("Press a key", second + 1), std::string::npos);
    const std::string summary =
        "Study session over!\r\nRounds played: 2\r\nRight answers: " + std::to_string(quiz.sessionScore) + " of " +
        std::to_string(quiz.sessionAsked) + "\r\nMissed most often:\r\n";
    EXPECT_NE(output.find("Study round over!", second), std::string::npos);
    EXPECT_NE(output.find(summary, second), std::string::npos) << output.substr(second);
    EXPECT_TRUE(output.ends_with(" time)\r\n") || output.ends_with(" times)\r\n")) << output.substr(second);
    EXPECT_GT(quiz.sessionAsked, 12);  // all twelve in the first round, then some
}

// The most missed countries first, the bank's order among equals, five at most.
TEST_F(QuizSetupTest, TheSessionSummaryNamesTheCountriesMissedMost) {
    resetQuizState();
    fillQuestionBank();
    QuizState& quiz = quizState();
    quiz.roundsPlayed = 3;
    quiz.sessionScore = 17;
    quiz.sessionAsked = 30;
    const int32_t missed[] = {0, 1, 3, 0, 3, 1, 2, 1, 0, 0, 0, 0, 1};
    std::copy(std::begin(missed), std::end(missed), quiz.TimesMissed.begin());
    showSessionSummary();
    EXPECT_EQ(console.output,
              "Study session over!\r\nRounds played: 3\r\nRight answers: 17 of 30\r\nMissed most often:\r\n"
              "Brazil , Brasilia (3 times)\r\nChile , Santiago (3 times)\r\nVenezuela , Caracas (2 times)\r\n"
              "Peru , Lima (1 time)\r\nColombia , Bogota (1 time)\r\n");
    console.output.clear();
    quiz.TimesMissed.fill(0);
    showSessionSummary();
    EXPECT_TRUE(console.output.ends_with("\r\nNothing missed.\r\n")) << console.output;
}

}  // namespace

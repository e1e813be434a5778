// How a run starts: a given seed, and study weights carried in and told out after every answer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console_state.h"
#include "platform/testing/memory_console.h"
#include "quiz/quiz.h"
#include "random/random.h"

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

}  // namespace

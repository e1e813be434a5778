// The quiz driver: the round loop, the choice of each round's questions, asking and checking.
#include "quiz/quiz.h"

#include <algorithm>
#include <cmath>

#include "console/console_setup.h"
#include "console/input_field.h"
#include "console/print.h"
#include "quiz/answer_check.h"
#include "random/random.h"

namespace {

QuizState state;

const Text& bankCell(int32_t row, int column) { return state.QuestionBank[row][column]; }

// An answer asked for after the end of redirected input was never given: the round counts it
// wrong, as it always has, but the learner's kept weights stay as they were for it. Without a
// progress file the weights live for this run alone and change as they always have.
bool answerCounts() { return state.weightsChanged == nullptr || answerGiven(); }

void playRound() {
    const QuizState& quiz = state;
    clearScreen(CLEAR_DEFAULT);
    startRound();
    selectRound();
    for (int32_t k = 1; k <= quiz.countryCount; ++k) {
        if (quiz.RoundOrder[k] != 0) askQuestion(quiz.RoundOrder[k]);
    }
    showRoundSummary();
}

// What the round adds to the session's summary. Counted only in a session with an end, which
// bounds the counts.
void tallyRound() {
    QuizState& quiz = state;
    ++quiz.roundsPlayed;
    quiz.sessionScore += quiz.score;
    quiz.sessionAsked += quiz.askedCount;
    for (int32_t j = 1; j <= quiz.missedCount; ++j) ++quiz.TimesMissed[quiz.MissedList[j]];
}

void endSession() {
    showSessionSummary();
    finishProgram();
}

// Byte for byte; under --lenient also once folded, and against the country's other capitals.
AnswerCheck judgeAnswer(const QuizState& quiz, int32_t row) {
    const Text& capital = bankCell(row, CAPITAL_COLUMN);
    if (compareText(quiz.answerText, capital) == 0) return {true};
    if (!quiz.lenient) return {};
    return checkLenient(quiz.answerText, capital, quiz.Alternatives[row], answerCodePage());
}

}  // namespace

QuizState& quizState() { return state; }

void resetQuizState() { state = QuizState{}; }

void runQuiz(const QuizSetup& setup) {
    resetQuizState();
    fillQuestionBank(setup.deck);
    if (setup.studyWeights) {
        for (int32_t i = 1; i <= state.countryCount; ++i) state.StudyWeight[i] = (*setup.studyWeights)[i];
    }
    state.weightsChanged = setup.weightsChanged;
    state.lenient = setup.lenient;
    state.roundsToPlay = setup.rounds;
    seedRandom(setup.seed ? *setup.seed : timerSeconds(), 0);
    for (;;) {
        playRound();
        if (state.roundsToPlay > 0) {
            tallyRound();
            if (state.roundsPlayed == state.roundsToPlay) endSession();
        }
        waitForReplayKey();
    }
}

double chanceOfWeight(int32_t weight) { return std::pow(SELECTION_BASE, static_cast<double>(weight - 1)); }

void startRound() {
    QuizState& quiz = state;
    quiz.score = 0;
    quiz.askedCount = 0;
    quiz.missedCount = 0;
    quiz.questionNumber = 1;
    for (int32_t k = 1; k <= quiz.countryCount; ++k) {
        quiz.RoundOrder[k] = 0;
        quiz.SlotTaken[k] = 0;
    }
}

// Each country has its own trial, whose chance falls by SELECTION_BASE with every weight step
// above 1; a chosen country takes the first free slot drawn for it.
void selectRound() {
    QuizState& quiz = state;
    const int32_t countries = quiz.countryCount;
    for (int32_t i = 1; i <= countries; ++i) {
        const double takeChance = chanceOfWeight(quiz.StudyWeight[i]);
        const double chanceDraw = nextRandom(1.0f);
        if (!(chanceDraw < takeChance)) continue;
        int32_t slot = 0;
        do {
            slot = static_cast<int32_t>(std::floor(nextRandom(1.0f) * countries + 1.0));
        } while (quiz.SlotTaken[slot] != 0);
        quiz.RoundOrder[slot] = i;
        quiz.SlotTaken[slot] = 1;
        ++quiz.askedCount;
    }
}

void askQuestion(int32_t row) {
    QuizState& quiz = state;
    printInteger(SCREEN, quiz.questionNumber, 0);
    printText(SCREEN, " of", 0);
    printInteger(SCREEN, quiz.askedCount, PRINT_NEWLINE);
    ++quiz.questionNumber;

    printText(SCREEN, "Name the capital of ", 0);
    printText(SCREEN, bankCell(row, COUNTRY_COLUMN), PRINT_NEWLINE);

    const Text noPrompt;
    beginInput(&noPrompt, -1, -1);
    inputString(quiz.answerText);
    const bool counts = answerCounts();

    const AnswerCheck check = judgeAnswer(quiz, row);
    if (check.right) {
        printText(SCREEN, "Correct!", PRINT_NEWLINE);
        if (check.spelling != nullptr) printText(SCREEN, "(" + *check.spelling + ")", PRINT_NEWLINE);
        ++quiz.score;
        if (counts) quiz.StudyWeight[row] = std::min(quiz.StudyWeight[row] + 1, WEIGHT_MAX);
    } else {
        printText(SCREEN, "Incorrect", PRINT_NEWLINE);
        printText(SCREEN, "Correct answer is ", 0);
        printText(SCREEN, bankCell(row, CAPITAL_COLUMN), PRINT_NEWLINE);
        ++quiz.missedCount;
        quiz.MissedList[quiz.missedCount] = row;
        if (counts) quiz.StudyWeight[row] = std::max(quiz.StudyWeight[row] - 1, WEIGHT_MIN);
    }
    if (counts && quiz.weightsChanged != nullptr) quiz.weightsChanged(quiz.StudyWeight);
}

int compareText(const Text& a, const Text& b) {
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

// The study quiz: the question bank, the study weights, the choice of each round's questions,
// the asking and checking, the round summary and the wait before the next round.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "console/text.h"
#include "quiz/deck.h"
#include "quiz/shipped_decks.h"

constexpr int BANK_ROWS = DECK_COUNTRIES_MAX + 1;
constexpr int BANK_COLUMNS = 3;
constexpr int COUNTRY_COLUMN = 1;
constexpr int CAPITAL_COLUMN = 2;
constexpr int32_t WEIGHT_START = 1;
constexpr int32_t WEIGHT_MIN = -2;
constexpr int32_t WEIGHT_MAX = 10;
constexpr double SELECTION_BASE = 0.8;
// The most rounds a session may be given (--rounds N).
constexpr int32_t ROUNDS_MAX = 1000000;

using QuizTable = std::array<int32_t, BANK_ROWS>;

// Told of the study weights after every answer.
using WeightsChanged = void (*)(const QuizTable& weights);

// How a run starts. Left empty, the default deck is asked, the random source is seeded from the
// timer, every country starts at WEIGHT_START, nothing is told of the weights, answers are
// compared byte for byte and rounds follow one another without end.
struct QuizSetup {
    std::optional<double> seed;  // in place of the timer's reading
    std::optional<QuizTable> studyWeights;
    WeightsChanged weightsChanged = nullptr;
    Deck deck = defaultDeck();
    bool lenient = false;  // answers are right also when folded, or one of the other capitals
    int32_t rounds = 0;    // the rounds of the session, ended by its summary; 0 for no end
};

struct QuizState {
    std::array<std::array<Text, BANK_COLUMNS>, BANK_ROWS> QuestionBank;
    int32_t countryCount = 0;
    QuizTable StudyWeight{};
    // The round: slot k asks bank row RoundOrder[k], 0 for an empty slot.
    QuizTable RoundOrder{};
    QuizTable SlotTaken{};
    int32_t askedCount = 0;
    int32_t score = 0;
    int32_t missedCount = 0;
    QuizTable MissedList{};
    int32_t questionNumber = 0;
    Text answerText;
    WeightsChanged weightsChanged = nullptr;
    // The other capitals of each bank row, accepted under --lenient.
    std::array<std::vector<Text>, BANK_ROWS> Alternatives;
    bool lenient = false;
    // The session: the rounds it is to have (0 for no end), and what they came to.
    int32_t roundsToPlay = 0;
    int32_t roundsPlayed = 0;
    int32_t sessionScore = 0;
    int32_t sessionAsked = 0;
    QuizTable TimesMissed{};
};

QuizState& quizState();
void resetQuizState();

[[noreturn]] void runQuiz(const QuizSetup& setup = {});

// Sets countryCount, the starting weights and the bank from the deck.
void fillQuestionBank(const Deck& deck = defaultDeck());
// Empties the round: its slots, its counts and its score.
void startRound();
void selectRound();
// The chance of a country at this weight to be asked in a round: SELECTION_BASE to the power
// weight - 1, a value of 1 or more meaning certain.
double chanceOfWeight(int32_t weight);
void askQuestion(int32_t row);
// 0 exactly when both texts hold the same bytes.
int compareText(const Text& a, const Text& b);

void showRoundSummary();
void waitForReplayKey();
// After the session's last round: its rounds, its right answers and the countries missed most.
void showSessionSummary();

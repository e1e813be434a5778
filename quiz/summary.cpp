// The round summary and the wait before the next round; the summary of a session with an end.
#include <algorithm>
#include <string>
#include <vector>

#include "console/input_field.h"
#include "console/print.h"
#include "quiz/quiz.h"

namespace {

// The most countries the session's summary names.
constexpr size_t MOST_MISSED_SHOWN = 5;

// The rows missed in the session, the most often missed first (bank order among equals), at most
// MOST_MISSED_SHOWN.
std::vector<int32_t> mostMissed(const QuizState& quiz) {
    std::vector<int32_t> rows;
    for (int32_t row = 1; row <= quiz.countryCount; ++row) {
        if (quiz.TimesMissed[row] > 0) rows.push_back(row);
    }
    std::ranges::stable_sort(rows, std::ranges::greater{}, [&](int32_t row) { return quiz.TimesMissed[row]; });
    rows.resize(std::min(rows.size(), MOST_MISSED_SHOWN));
    return rows;
}

std::string timesText(int32_t times) { return std::to_string(times) + (times == 1 ? " time" : " times"); }

}  // namespace

void showRoundSummary() {
    const QuizState& quiz = quizState();
    printText(SCREEN, "Study round over!", PRINT_NEWLINE);
    printInteger(SCREEN, quiz.score, 0);
    printText(SCREEN, "of", 0);
    printInteger(SCREEN, quiz.askedCount, 0);
    printText(SCREEN, "correct.", PRINT_NEWLINE);
    printText(SCREEN, "Missed:", PRINT_NEWLINE);
    for (int32_t j = 1; j <= quiz.missedCount; ++j) {
        const auto& row = quiz.QuestionBank[quiz.MissedList[j]];
        printText(SCREEN, row[COUNTRY_COLUMN], 0);
        printText(SCREEN, " , ", 0);
        printText(SCREEN, row[CAPITAL_COLUMN], PRINT_NEWLINE);
    }
}

// At the console any key starts the next round. Redirected input has no keys: the next round
// starts once another byte of input is there, and the end of the input ends the program.
void waitForReplayKey() {
    printText(SCREEN, "Press a key to play again", PRINT_NEWLINE);
    waitForKeyOrInput();
}

void showSessionSummary() {
    const QuizState& quiz = quizState();
    printText(SCREEN, "Study session over!", PRINT_NEWLINE);
    printText(SCREEN, "Rounds played: " + std::to_string(quiz.roundsPlayed), PRINT_NEWLINE);
    printText(SCREEN,
              "Right answers: " + std::to_string(quiz.sessionScore) + " of " + std::to_string(quiz.sessionAsked),
              PRINT_NEWLINE);
    const std::vector<int32_t> rows = mostMissed(quiz);
    printText(SCREEN, rows.empty() ? "Nothing missed." : "Missed most often:", PRINT_NEWLINE);
    for (const int32_t row : rows) {
        const auto& cells = quiz.QuestionBank[row];
        printText(SCREEN,
                  cells[COUNTRY_COLUMN] + " , " + cells[CAPITAL_COLUMN] + " (" + timesText(quiz.TimesMissed[row]) + ")",
                  PRINT_NEWLINE);
    }
}

// The round summary and the wait before the next round.
#include "console/input_field.h"
#include "console/print.h"
#include "quiz/quiz.h"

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

// The question bank: a deck's countries with their capitals, and the starting weights.
#include <algorithm>

#include "quiz/quiz.h"

void fillQuestionBank(const Deck& deck) {
    QuizState& quiz = quizState();
    quiz.countryCount = static_cast<int32_t>(std::min<size_t>(deck.size(), DECK_COUNTRIES_MAX));
    for (int32_t i = 1; i <= quiz.countryCount; ++i) quiz.StudyWeight[i] = WEIGHT_START;
    for (int32_t row = 1; row <= quiz.countryCount; ++row) {
        const DeckCountry& country = deck[row - 1];
        quiz.QuestionBank[row][COUNTRY_COLUMN] = country.name;
        quiz.QuestionBank[row][CAPITAL_COLUMN] = country.capital;
        quiz.Alternatives[row] = country.alternatives;
    }
}

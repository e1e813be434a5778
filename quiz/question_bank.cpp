// The question bank: twelve countries with their capitals, and the starting weights.
#include <array>

#include "quiz/quiz.h"

namespace {

struct Country {
    const char* name;
    const char* capital;
};

// Bank rows 1 to 12, in order.
constexpr std::array<Country, 12> COUNTRIES{{
    {"Peru", "Lima"},
    {"Brazil", "Brasilia"},
    {"Argentina", "Buenos Aires"},
    {"Chile", "Santiago"},
    {"Colombia", "Bogota"},
    {"Venezuela", "Caracas"},
    {"Bolivia", "La Paz"},
    {"Uruguay", "Montevideo"},
    {"Ecuador", "Quito"},
    {"Guyana", "Georgetown"},
    {"Paraguay", "Asuncion"},
    {"Suriname", "Paramaribo"},
}};

}  // namespace

int32_t bankCountryCount() { return static_cast<int32_t>(COUNTRIES.size()); }

const char* bankCountry(int32_t row) { return COUNTRIES[row - 1].name; }

void fillQuestionBank() {
    QuizState& quiz = quizState();
    quiz.countryCount = bankCountryCount();
    for (int32_t i = 1; i <= quiz.countryCount; ++i) quiz.StudyWeight[i] = WEIGHT_START;
    for (int32_t row = 1; row <= quiz.countryCount; ++row) {
        quiz.QuestionBank[row][COUNTRY_COLUMN] = COUNTRIES[row - 1].name;
        quiz.QuestionBank[row][CAPITAL_COLUMN] = COUNTRIES[row - 1].capital;
    }
}

// A picture of the study weights (--stats): each country of a deck with its capital, its weight,
// its chance of being asked in a round and a bar of that chance; the learnt countries marked.
#pragma once

#include <cstdint>

#include "quiz/deck.h"
#include "quiz/quiz.h"

// A country is learnt from this weight on: it is asked in fewer than half of the rounds.
constexpr int32_t LEARNT_WEIGHT = 5;

// The chance of a country at this weight to be asked in a round, in whole percent rounded to the
// nearest: 100 at weight 1 or less, then 80, 64, 51 and on to 13 at weight 10.
int chancePercent(int32_t weight);
// The cells of a bar `width` cells long at 100 percent, rounded to the nearest.
int barCells(int percent, int width);

// Shows the deck's picture for the weights of rows 1 to the deck's size on a cleared screen, and
// ends the program.
void showStudyStats(const Deck& deck, const QuizTable& weights);

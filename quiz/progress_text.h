// The text of a progress file: the study weights of a deck's countries as a person reads and
// edits them, a line per country with its name and its weight ("Peru 3", "South Africa 2").
// Lines that are blank or start with '#' are notes; a country left out starts at WEIGHT_START.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "quiz/deck.h"
#include "quiz/quiz.h"

// Larger than any progress text a person writes by far; anything larger is not one.
constexpr size_t PROGRESS_TEXT_MAX = size_t{64} * 1024;

struct ProgressReading {
    QuizTable weights{};  // rows 1 to the deck's size, in the deck's order
    int faultLine = 0;    // the line of the first fault, 1-based; 0 when the fault is the whole text
    std::string fault;    // empty when the text is a progress text
};

ProgressReading parseProgressText(std::string_view text, const Deck& deck);
std::string formatProgressText(const QuizTable& weights, const Deck& deck);

// The learner's progress file (--progress FILE): read at the start, held for the quiz alone while
// it runs, and saved after every answer.
#pragma once

#include <optional>
#include <string>

#include "quiz/quiz.h"

// Holds and reads the file into the setup, which then saves to it: the weights of the setup's
// deck. When the file cannot be used, says why on standard error and gives the exit status; the
// file is left as it was.
std::optional<int> takeProgressFile(const std::string& path, QuizSetup& setup);

// Reads the deck's weights from an existing file without holding or changing it (--stats); a
// file that cannot be used is refused in the same way.
std::optional<int> readProgressFile(const std::string& path, const Deck& deck, QuizTable& weights);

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


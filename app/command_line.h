// The command line. The quiz itself takes no arguments; --help and --version answer at once.
#pragma once

#include <optional>

// The exit status when the command line is answered without the quiz (help, version, or a bad
// argument); nothing when the quiz is to run.
std::optional<int> answerCommandLine(int argc, const char* const* argv);

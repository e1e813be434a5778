// The command line: --help and --version answer at once; --seed and --progress set up the quiz.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct CommandLine {
    // The exit status when the command line is answered without the quiz (help, version, or a bad
    // argument); nothing when the quiz is to run.
    std::optional<int> exitStatus;
    // The seed in place of the timer's reading, in whole seconds.
    std::optional<uint32_t> seed;
    // The file the study weights are read from and saved to; empty for none.
    std::string progressPath;
};

CommandLine readCommandLine(int argc, const char* const* argv);

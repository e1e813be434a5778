// The command line: --help, --version and --deck list answer at once; the other options set up
// the quiz, or ask for the picture of --stats.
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
    // A shipped deck's name or a deck file; empty for the default deck.
    std::string deck;
    bool lenient = false;
    int32_t rounds = 0;  // the rounds of the session; 0 for no end
    bool stats = false;  // show the weights of the progress file instead of asking
};

CommandLine readCommandLine(int argc, const char* const* argv);

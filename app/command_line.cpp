// The command line: --help, --version, the learner's options, and the refusal of anything else.
#include "app/command_line.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>
#include <system_error>

#include "app/exit_status.h"
#include "platform/failure_message.h"

namespace {

constexpr std::string_view HELP =
    "Usage: capital-quiz [--seed N] [--progress FILE]\n"
    "       capital-quiz --help | --version\n"
    "A study quiz on the capitals of twelve South American countries.\n"
    "\n"
    "Each round asks a random choice of countries; type the capital and press Enter.\n"
    "Every right answer makes a country come up less often, every wrong one more often.\n"
    "Rounds go on until you press Ctrl+C or close the terminal.\n"
    "\n"
    "With standard input redirected, each question takes the next answer field of the\n"
    "input (up to a comma or a line end), and the program ends when the input ends.\n"
    "With standard output redirected, the transcript is plain text with CR LF line ends.\n"
    "\n"
    "  --seed N         draw the questions from seed N (0 to 4294967295) in place of\n"
    "                   the clock, so that the same answers replay the same rounds\n"
    "  --progress FILE  read the study weights from FILE when it exists, and save\n"
    "                   them to it after every answer\n"
    "  -h, --help       show this help and exit\n"
    "  --version        show the version and exit\n"
    "\n"
    "Exit status: 0 when redirected input has ended, 1 on a write or read error or\n"
    "when the progress file cannot be used, 2 on a bad argument or a malformed\n"
    "progress file.\n";

constexpr std::string_view VERSION = "capital-quiz " CAPITAL_QUIZ_VERSION "\n";
// What follows the version, as GNU programs have it: the copyright (that of LICENSE), the licence
// and the warranty.
constexpr std::string_view LICENCE =
    "Copyright (C) 2026 the capital-quiz developers\n"
    "License MIT: <https://opensource.org/license/mit>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

constexpr std::string_view SEED_OPTION = "--seed";
constexpr std::string_view PROGRESS_OPTION = "--progress";

// What was asked for goes to standard output; a failure to deliver it is not an answer.
int printAnswer(std::string_view text) {
    const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    if (written && std::fflush(stdout) == 0) return EXIT_OK;
    const std::string line =
        platform::failureMessage(platform::WRITE_ERROR, std::generic_category().message(errno)) + "\n";
    (void)std::fputs(line.c_str(), stderr);
    return EXIT_FAILURE_OF_SYSTEM;
}

int usageError(std::string_view what, std::string_view argument, std::string_view why = {}) {
    const std::string line = "capital-quiz: " + std::string(what) + " '" + std::string(argument) + "'" +
                             std::string(why) + "\nTry 'capital-quiz --help' for more information.\n";
    (void)std::fputs(line.c_str(), stderr);
    return EXIT_USAGE;
}

// A whole number of seconds as the timer would read it: decimal digits only.
std::optional<uint32_t> parseSeed(std::string_view text) {
    uint32_t seed = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seed);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return seed;
}

// An option's value: after '=' in the same argument, or the next argument.
struct OptionValue {
    bool given = false;
    std::string_view text;
};

OptionValue takeValue(std::string_view argument, std::string_view option, int& i, int argc, const char* const* argv) {
    if (argument.size() > option.size()) return {true, argument.substr(option.size() + 1)};
    if (i + 1 >= argc) return {};
    return {true, argv[++i]};
}

bool isOption(std::string_view argument, std::string_view option) {
    return argument == option ||
           (argument.starts_with(option) && argument.size() > option.size() && argument[option.size()] == '=');
}

}  // namespace

CommandLine readCommandLine(int argc, const char* const* argv) {
    CommandLine line;
    bool optionsEnded = false;
    for (int i = 1; i < argc && !line.exitStatus; ++i) {
        const std::string_view argument = argv[i];
        if (optionsEnded || !argument.starts_with('-') || argument == "-") {
            line.exitStatus = usageError("unexpected argument", argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--help" || argument == "-h") {
            line.exitStatus = printAnswer(HELP);
        } else if (argument == "--version") {
            line.exitStatus = printAnswer(std::string(VERSION).append(LICENCE));
        } else if (isOption(argument, SEED_OPTION)) {
            const OptionValue value = takeValue(argument, SEED_OPTION, i, argc, argv);
            line.seed = parseSeed(value.text);
            if (!value.given) {
                line.exitStatus = usageError("missing value of option", SEED_OPTION);
            } else if (!line.seed) {
                line.exitStatus =
                    usageError("invalid seed", value.text, ": a whole number from 0 to 4294967295 is needed");
            }
        } else if (isOption(argument, PROGRESS_OPTION)) {
            line.progressPath = takeValue(argument, PROGRESS_OPTION, i, argc, argv).text;
            if (line.progressPath.empty()) line.exitStatus = usageError("missing file name of option", PROGRESS_OPTION);
        } else {
            line.exitStatus = usageError("unrecognized option", argument);
        }
    }
    return line;
}

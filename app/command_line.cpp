// The command line: --help, --version, --deck list, the learner's options, and the refusal of
// anything else.
#include "app/command_line.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>
#include <system_error>

#include "app/deck_file.h"
#include "app/messages.h"
#include "platform/exit_status.h"
#include "platform/failure_message.h"
#include "quiz/quiz.h"

namespace {

constexpr std::string_view HELP =
    "Usage: capital-quiz [--seed N] [--progress FILE] [--deck NAME|FILE] [--lenient]\n"
    "                    [--rounds N]\n"
    "       capital-quiz --progress FILE --stats [--deck NAME|FILE]\n"
    "       capital-quiz --deck list | --help | --version\n"
    "A study quiz on the capitals of twelve South American countries, or of the\n"
    "countries of another deck.\n"
    "\n"
    "Each round asks a random choice of countries; type the capital and press Enter.\n"
    "Every right answer makes a country come up less often, every wrong one more\n"
    "often. Rounds go on until you press Ctrl+C or close the terminal, or for\n"
    "--rounds N.\n"
    "\n"
    "With standard input redirected, each question takes the next answer field of\n"
    "the input (up to a comma or a line end), and the program ends when the input\n"
    "ends. With standard output redirected, the transcript is plain text with CR LF\n"
    "line ends.\n"
    "\n"
    "  --seed N         draw the questions from seed N (0 to 4294967295) in place of\n"
    "                   the clock, so that the same answers replay the same rounds\n"
    "  --progress FILE  read the study weights from FILE when it exists, and save\n"
    "                   them to it after every answer\n"
    "  --deck NAME|FILE ask the countries of a shipped deck (--deck list names\n"
    "                   them: south-america, the default, europe, africa...) or\n"
    "                   of a file with a line \"Country,Capital[,Alternative...]\"\n"
    "                   per country; keep each deck's weights in a FILE of its own\n"
    "  --lenient        take an answer in any letter case, with or without accents,\n"
    "                   and a country's other capitals (Sucre for Bolivia)\n"
    "  --rounds N       play N rounds (1 to 1000000), then show the session's\n"
    "                   summary and exit\n"
    "  --stats          show, with --progress FILE, each country's weight, its\n"
    "                   chance to be asked and a bar of it, and exit\n"
    "  -h, --help       show this help and exit\n"
#ifdef _WIN32
    "  /?               the same, as for every Windows command\n"
#endif
    "  --version        show the version and exit\n"
    "\n"
    "Examples:\n"
    "  capital-quiz --progress capitals.txt --lenient --rounds 3\n"
    "  capital-quiz --progress capitals.txt --stats\n"
    "  capital-quiz --deck europe --progress europe.txt\n"
    "\n"
    "Exit status:\n"
    "  0  redirected input ended, the rounds of --rounds were played, or --stats,\n"
    "     --help, --version or --deck list was answered\n"
#ifdef _WIN32
    "  1  a write or read error, or a progress file that cannot be read or saved\n"
    "     or that another quiz holds\n"
    "  2  a bad argument, a malformed progress file, or a deck that cannot be used\n"
    "A reader of the output that has gone ends it with status 141; Ctrl+C,\n"
    "Ctrl+Break and closing the window end it as Windows ends a console program.\n";
#else
    "  1  a write or read error, a progress file that cannot be read or saved or\n"
    "     that another quiz holds, or signal handling that cannot be set up for a\n"
    "     terminal\n"
    "  2  a bad argument, a malformed progress file, or a deck that cannot be used\n"
    "A signal that ends it gives the shell's status for that signal: 130 for\n"
    "Ctrl+C, 141 when the reader of the output has gone.\n";
#endif

constexpr std::string_view VERSION = "capital-quiz " CAPITAL_QUIZ_VERSION "\n";
// What follows the version, as GNU programs have it: the copyright (that of LICENSE), the licence
// and the warranty.
constexpr std::string_view LICENCE =
    "Copyright (C) 2026 the capital-quiz developers\n"
    "License MIT: <https://opensource.org/license/mit>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

constexpr std::string_view STATS_OPTION = "--stats";
// The value of --deck that lists the shipped decks.
constexpr std::string_view DECK_LIST = "list";

// What was asked for goes to standard output; a failure to deliver it is not an answer.
int printAnswer(std::string_view text) {
    const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    if (written && std::fflush(stdout) == 0) return platform::EXIT_OK;
    platform::writeErrorLine(platform::failureMessage(platform::WRITE_ERROR, std::generic_category().message(errno)));
    return platform::EXIT_FAILURE_OF_SYSTEM;
}

int usageError(std::string_view what, std::string_view argument, std::string_view why = {}) {
    platform::writeErrorLine(std::string(platform::MESSAGE_PREFIX) + std::string(what) + " '" +
                             printableName(argument) + "'" + std::string(why));
    platform::writeErrorLine("Try 'capital-quiz --help' for more information.");
    return platform::EXIT_USAGE;
}

// A whole number of seconds as the timer would read it: decimal digits only.
std::optional<uint32_t> parseSeed(std::string_view text) {
    uint32_t seed = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seed);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return seed;
}

// A number of rounds: decimal digits only, from 1 to ROUNDS_MAX.
std::optional<int32_t> parseRounds(std::string_view text) {
    int32_t rounds = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), rounds);
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0])) || error != std::errc{} ||
        end != text.data() + text.size() || rounds < 1 || rounds > ROUNDS_MAX) {
        return std::nullopt;
    }
    return rounds;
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

// Every Windows command answers /? with its help; elsewhere it is an argument like any other.
bool asksForHelp(std::string_view argument) {
#ifdef _WIN32
    if (argument == "/?") return true;
#endif
    return argument == "--help" || argument == "-h";
}

bool isOption(std::string_view argument, std::string_view option) {
    return argument == option ||
           (argument.starts_with(option) && argument.size() > option.size() && argument[option.size()] == '=');
}

void readSeed(CommandLine& line, std::string_view option, const OptionValue& value) {
    line.seed = parseSeed(value.text);
    if (!value.given) {
        line.exitStatus = usageError("missing value of option", option);
    } else if (!line.seed) {
        line.exitStatus = usageError("invalid seed", value.text, ": a whole number from 0 to 4294967295 is needed");
    }
}

void readProgress(CommandLine& line, std::string_view option, const OptionValue& value) {
    line.progressPath = value.text;
    if (line.progressPath.empty()) line.exitStatus = usageError("missing file name of option", option);
}

void readDeck(CommandLine& line, std::string_view option, const OptionValue& value) {
    line.deck = value.text;
    if (line.deck.empty()) line.exitStatus = usageError("missing value of option", option);
    if (line.deck == DECK_LIST) line.exitStatus = printAnswer(shippedDeckList());
}

void readRounds(CommandLine& line, std::string_view option, const OptionValue& value) {
    const std::optional<int32_t> rounds = parseRounds(value.text);
    if (!value.given) {
        line.exitStatus = usageError("missing value of option", option);
    } else if (!rounds) {
        line.exitStatus = usageError("invalid number of rounds", value.text,
                                     ": a whole number from 1 to " + std::to_string(ROUNDS_MAX) + " is needed");
    } else {
        line.rounds = *rounds;
    }
}

// The options that take a value, each with what reads it into the command line.
struct ValueOption {
    std::string_view name;
    void (*read)(CommandLine& line, std::string_view option, const OptionValue& value);
};
constexpr std::array<ValueOption, 4> VALUE_OPTIONS{{
    {"--seed", readSeed},
    {"--progress", readProgress},
    {"--deck", readDeck},
    {"--rounds", readRounds},
}};

// The options that stand alone, each with the setting it turns on.
struct FlagOption {
    std::string_view name;
    bool CommandLine::*setting;
};
constexpr std::array<FlagOption, 2> FLAG_OPTIONS{{
    {"--lenient", &CommandLine::lenient},
    {STATS_OPTION, &CommandLine::stats},
}};

}  // namespace

CommandLine readCommandLine(int argc, const char* const* argv) {
    CommandLine line;
    bool optionsEnded = false;
    for (int i = 1; i < argc && !line.exitStatus; ++i) {
        const std::string_view argument = argv[i];
        const auto valueOption = std::ranges::find_if(
            VALUE_OPTIONS, [&](const ValueOption& option) { return isOption(argument, option.name); });
        const auto flagOption = std::ranges::find(FLAG_OPTIONS, argument, &FlagOption::name);
        if (!optionsEnded && asksForHelp(argument)) {
            line.exitStatus = printAnswer(HELP);
        } else if (optionsEnded || !argument.starts_with('-') || argument == "-") {
            line.exitStatus = usageError("unexpected argument", argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--version") {
            line.exitStatus = printAnswer(std::string(VERSION).append(LICENCE));
        } else if (valueOption != VALUE_OPTIONS.end()) {
            valueOption->read(line, valueOption->name, takeValue(argument, valueOption->name, i, argc, argv));
        } else if (flagOption != FLAG_OPTIONS.end()) {
            line.*(flagOption->setting) = true;
        } else {
            line.exitStatus = usageError("unrecognized option", argument);
        }
    }
    if (!line.exitStatus && line.stats && line.progressPath.empty()) {
        line.exitStatus = usageError("option", STATS_OPTION, " needs --progress FILE");
    }
    return line;
}

// The command line: --help and --version, and the refusal of anything else.
#include "app/command_line.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/failure_message.h"

namespace {

constexpr int EXIT_OK = 0;
constexpr int EXIT_WRITE_ERROR = 1;
constexpr int EXIT_USAGE = 2;

constexpr std::string_view HELP =
    "Usage: capital-quiz [--help | --version]\n"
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
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Exit status: 0 when redirected input has ended, 1 on a write or read error,\n"
    "2 on a bad argument.\n";

constexpr std::string_view VERSION = "capital-quiz " CAPITAL_QUIZ_VERSION "\n";

// What was asked for goes to standard output; a failure to deliver it is not an answer.
int printAnswer(std::string_view text) {
    const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    if (written && std::fflush(stdout) == 0) return EXIT_OK;
    const std::string line =
        platform::failureMessage(platform::WRITE_ERROR, std::generic_category().message(errno)) + "\n";
    (void)std::fputs(line.c_str(), stderr);
    return EXIT_WRITE_ERROR;
}

int usageError(const char* what, const char* argument) {
    (void)std::fprintf(stderr, "capital-quiz: %s '%s'\nTry 'capital-quiz --help' for more information.\n", what,
                       argument);
    return EXIT_USAGE;
}

}  // namespace

std::optional<int> answerCommandLine(int argc, const char* const* argv) {
    if (argc < 2) return std::nullopt;
    const std::string_view first = argv[1];
    if (first == "--help") return printAnswer(HELP);
    if (first == "--version") return printAnswer(VERSION);
    if (first == "--") return argc == 2 ? std::nullopt : std::optional(usageError("unexpected argument", argv[2]));
    if (first.starts_with('-')) return usageError("unrecognized option", argv[1]);
    return usageError("unexpected argument", argv[1]);
}

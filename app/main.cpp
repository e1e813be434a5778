// Process entry: the command line, start-up, then the quiz, which never returns.
#include <cfenv>
#include <clocale>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/deck_file.h"
#include "app/progress_file.h"
#include "console/console_setup.h"
#include "console/keys.h"
#include "platform/arguments.h"
#include "platform/platform.h"
#include "quiz/quiz.h"
#include "quiz/stats.h"

int main(int argc, char** argv) {
    const std::vector<std::string> arguments = platform::programArguments(argc, argv);
    std::vector<const char*> argumentTexts;
    argumentTexts.reserve(arguments.size());
    for (const std::string& argument : arguments) argumentTexts.push_back(argument.c_str());
    const CommandLine line = readCommandLine(static_cast<int>(argumentTexts.size()), argumentTexts.data());
    if (line.exitStatus) return *line.exitStatus;
    // Round to nearest. Doubles here are computed with a 53-bit significand (SSE), and every
    // value the quiz computes is exact at that width, so no wider x87 precision is needed.
    std::fesetround(FE_TONEAREST);
    // Letter case is swapped under the user's own character-type rules, and the terminal's
    // glyphs follow its character set; the C rules stay when the user's cannot be loaded. No
    // other thread runs yet.
    (void)std::setlocale(LC_CTYPE, "");  // NOLINT(concurrency-mt-unsafe)

    // The native platform takes any closed standard stream before the progress file is opened,
    // so that the file never becomes one of them. It leaves the terminal alone until the console
    // is set up, so a refused file is reported on the terminal as the user left it.
    platform::Platform& native = platform::nativePlatform();
    QuizSetup setup;
    if (line.seed) setup.seed = *line.seed;
    setup.lenient = line.lenient;
    setup.rounds = line.rounds;
    if (!line.deck.empty()) {
        if (const std::optional<int> status = takeDeck(line.deck, setup.deck)) native.exitProcess(*status);
    }
    if (line.stats) {
        QuizTable weights{};
        if (const std::optional<int> status = readProgressFile(line.progressPath, setup.deck, weights)) {
            native.exitProcess(*status);
        }
        platform::setPlatform(&native);
        setUpConsole();
        showStudyStats(setup.deck, weights);
    }
    if (!line.progressPath.empty()) {
        if (const std::optional<int> status = takeProgressFile(line.progressPath, setup)) native.exitProcess(*status);
    }
    platform::setPlatform(&native);
    setUpConsole();
    setUpKeyboard();
    runQuiz(setup);
}

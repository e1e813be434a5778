// The progress file at start-up: held, read and parsed; then saved after every answer. Or, for
// --stats, only read.
#include "app/progress_file.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "app/exit_status.h"
#include "platform/file_store.h"
#include "platform/platform.h"
#include "platform/read_file.h"
#include "quiz/progress_text.h"

namespace {

platform::HeldFile progress;
Deck progressDeck;  // the deck whose weights the file keeps

std::string messageAbout(std::string_view where, std::string_view what) {
    return "capital-quiz: " + std::string(where) + ": " + std::string(what);
}

int refuse(int status, const std::string& message) {
    (void)std::fputs((message + "\n").c_str(), stderr);
    return status;
}

// A progress that cannot be kept is not kept in silence: the quiz ends and says so.
void saveWeights(const QuizTable& weights) {
    const platform::FileResult saved = platform::saveHeldFile(progress, formatProgressText(weights, progressDeck));
    if (saved.outcome == platform::FileOutcome::Done) return;
    platform::currentPlatform().exitWithMessage(EXIT_FAILURE_OF_SYSTEM,
                                                messageAbout(progress.path, "cannot save: " + saved.reason));
}

// Why the file could not be read, as a refusal; nothing when it was.
std::optional<int> refusalOf(const std::string& path, const platform::FileResult& result) {
    switch (result.outcome) {
        case platform::FileOutcome::Done:
            return std::nullopt;
        case platform::FileOutcome::Held:
            return refuse(EXIT_FAILURE_OF_SYSTEM, messageAbout(path, "in use by another capital-quiz"));
        case platform::FileOutcome::TooLarge:
            return refuse(EXIT_USAGE, messageAbout(path, "not a progress file: larger than " +
                                                             std::to_string(PROGRESS_TEXT_MAX) + " bytes"));
        case platform::FileOutcome::Failed:
            break;
    }
    return refuse(EXIT_FAILURE_OF_SYSTEM, messageAbout(path, result.reason));
}

std::optional<int> parseWeights(const std::string& path, std::string_view text, const Deck& deck, QuizTable& weights) {
    const ProgressReading reading = parseProgressText(text, deck);
    if (!reading.fault.empty()) {
        return refuse(EXIT_USAGE, messageAbout(path + ":" + std::to_string(reading.faultLine), reading.fault));
    }
    weights = reading.weights;
    return std::nullopt;
}

}  // namespace

std::optional<int> takeProgressFile(const std::string& path, QuizSetup& setup) {
    platform::FileResult result = platform::holdFile(path, progress);
    std::string text;
    if (result.outcome == platform::FileOutcome::Done) {
        result = platform::readHeldFile(progress, PROGRESS_TEXT_MAX, text);
    }
    if (const std::optional<int> refused = refusalOf(path, result)) return refused;
    QuizTable weights{};
    if (const std::optional<int> refused = parseWeights(path, text, setup.deck, weights)) return refused;
    setup.studyWeights = weights;
    progressDeck = setup.deck;
    setup.weightsChanged = saveWeights;
    return std::nullopt;
}

std::optional<int> readProgressFile(const std::string& path, const Deck& deck, QuizTable& weights) {
    std::string text;
    if (const std::optional<int> refused = refusalOf(path, platform::readFile(path, PROGRESS_TEXT_MAX, text))) {
        return refused;
    }
    return parseWeights(path, text, deck, weights);
}

// The progress file at start-up: held, read and parsed; then saved after every answer. Or, for
// --stats, only read.
#include "app/progress_file.h"

#include <string>
#include <string_view>

#include "app/messages.h"
#include "platform/exit_status.h"
#include "platform/failure_message.h"
#include "platform/file_store.h"
#include "platform/platform.h"
#include "platform/read_file.h"
#include "quiz/progress_text.h"

namespace {

constexpr std::string_view CANNOT_SAVE = "cannot save: ";

platform::HeldFile progress;
// The file's name as the user gave it, made fit for messages.
std::string shownPath;
Deck progressDeck;  // the deck whose weights the file keeps

// `what` is the file, or its line, that the message is about.
int refuse(int status, std::string_view what, std::string_view reason) {
    platform::writeErrorLine(platform::failureMessage(what, reason));
    return status;
}

// A progress that cannot be kept is not kept in silence: the quiz ends and says so.
void saveWeights(const QuizTable& weights) {
    const platform::FileResult saved = platform::saveHeldFile(progress, formatProgressText(weights, progressDeck));
    if (saved.outcome == platform::FileOutcome::Done) return;
    platform::currentPlatform().exitWithMessage(
        platform::EXIT_FAILURE_OF_SYSTEM, platform::failureMessage(shownPath, std::string(CANNOT_SAVE) + saved.reason));
}

// Why the file could not be used, as a refusal; nothing when it was read.
std::optional<int> refusalOf(const platform::FileResult& result) {
    switch (result.outcome) {
        case platform::FileOutcome::Done:
            return std::nullopt;
        case platform::FileOutcome::Held:
            return refuse(platform::EXIT_FAILURE_OF_SYSTEM, shownPath, "in use by another capital-quiz");
        case platform::FileOutcome::TooLarge:
            return refuse(platform::EXIT_USAGE, shownPath,
                          "not a progress file: larger than " + std::to_string(PROGRESS_TEXT_MAX) + " bytes");
        case platform::FileOutcome::CannotSave:
            return refuse(platform::EXIT_FAILURE_OF_SYSTEM, shownPath, std::string(CANNOT_SAVE) + result.reason);
        case platform::FileOutcome::Failed:
            break;
    }
    return refuse(platform::EXIT_FAILURE_OF_SYSTEM, shownPath, result.reason);
}

std::optional<int> parseWeights(std::string_view text, const Deck& deck, QuizTable& weights) {
    const ProgressReading reading = parseProgressText(text, deck);
    if (!reading.fault.empty()) {
        // The fault quotes the file's own words, which may be a line of any length.
        return refuse(platform::EXIT_USAGE, shownPath + ":" + std::to_string(reading.faultLine),
                      printableName(reading.fault));
    }
    weights = reading.weights;
    return std::nullopt;
}

}  // namespace

std::optional<int> takeProgressFile(const std::string& path, QuizSetup& setup) {
    shownPath = printableName(path);
    platform::FileResult result = platform::holdFile(path, progress);
    std::string text;
    if (result.outcome == platform::FileOutcome::Done) {
        result = platform::readHeldFile(progress, PROGRESS_TEXT_MAX, text);
    }
    if (const std::optional<int> refused = refusalOf(result)) return refused;
    QuizTable weights{};
    if (const std::optional<int> refused = parseWeights(text, setup.deck, weights)) return refused;
    setup.studyWeights = weights;
    progressDeck = setup.deck;
    setup.weightsChanged = saveWeights;
    return std::nullopt;
}

std::optional<int> readProgressFile(const std::string& path, const Deck& deck, QuizTable& weights) {
    shownPath = printableName(path);
    std::string text;
    if (const std::optional<int> refused = refusalOf(platform::readFile(path, PROGRESS_TEXT_MAX, text))) {
        return refused;
    }
    return parseWeights(text, deck, weights);
}

// The progress file at start-up: held, read and parsed; then saved after every answer.
#include "app/progress_file.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "app/exit_status.h"
#include "app/messages.h"
#include "platform/failure_message.h"
#include "platform/file_store.h"
#include "platform/platform.h"
#include "quiz/progress_text.h"

namespace {

constexpr std::string_view CANNOT_SAVE = "cannot save: ";

platform::HeldFile progress;
// The file's name as the user gave it, made fit for messages.
std::string shownPath;

// `what` is the file, or its line, that the message is about.
int refuse(int status, std::string_view what, std::string_view reason) {
    (void)std::fputs((platform::failureMessage(what, reason) + "\n").c_str(), stderr);
    return status;
}

// A progress that cannot be kept is not kept in silence: the quiz ends and says so.
void saveWeights(const QuizTable& weights) {
    const platform::FileResult saved = platform::saveHeldFile(progress, formatProgressText(weights));
    if (saved.outcome == platform::FileOutcome::Done) return;
    platform::currentPlatform().exitWithMessage(
        EXIT_FAILURE_OF_SYSTEM, platform::failureMessage(shownPath, std::string(CANNOT_SAVE) + saved.reason));
}

}  // namespace

std::optional<int> takeProgressFile(const std::string& path, QuizSetup& setup) {
    shownPath = printableName(path);
    platform::FileResult result = platform::holdFile(path, progress);
    std::string text;
    if (result.outcome == platform::FileOutcome::Done) {
        result = platform::readHeldFile(progress, PROGRESS_TEXT_MAX, text);
    }
    switch (result.outcome) {
        case platform::FileOutcome::Done:
            break;
        case platform::FileOutcome::Held:
            return refuse(EXIT_FAILURE_OF_SYSTEM, shownPath, "in use by another capital-quiz");
        case platform::FileOutcome::TooLarge:
            return refuse(EXIT_USAGE, shownPath,
                          "not a progress file: larger than " + std::to_string(PROGRESS_TEXT_MAX) + " bytes");
        case platform::FileOutcome::CannotSave:
            return refuse(EXIT_FAILURE_OF_SYSTEM, shownPath, std::string(CANNOT_SAVE) + result.reason);
        case platform::FileOutcome::Failed:
            return refuse(EXIT_FAILURE_OF_SYSTEM, shownPath, result.reason);
    }
    const ProgressReading reading = parseProgressText(text);
    if (!reading.fault.empty()) {
        // The fault quotes the file's own words, which may be a line of any length.
        return refuse(EXIT_USAGE, shownPath + ":" + std::to_string(reading.faultLine), printableName(reading.fault));
    }
    setup.studyWeights = reading.weights;
    setup.weightsChanged = saveWeights;
    return std::nullopt;
}

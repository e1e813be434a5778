// The line the program leaves on standard error when a standard stream fails, the same on every
// platform: "capital-quiz: write error: No space left on device".
#pragma once

#include <string>
#include <system_error>

namespace platform {

enum class StreamFailure { Write, Read };

// The whole line, line end included, for the errno value the failed write or read gave.
inline std::string streamFailureLine(StreamFailure failure, int errorNumber) {
    const char* what = failure == StreamFailure::Write ? "write" : "read";
    return std::string("capital-quiz: ") + what + " error: " + std::generic_category().message(errorNumber) + "\n";
}

}  // namespace platform

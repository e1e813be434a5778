// The line the program leaves on standard error when it cannot go on, worded the same on every
// platform: "capital-quiz: write error: No space left on device".
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The start of every line the program leaves on standard error.
constexpr std::string_view MESSAGE_PREFIX = "capital-quiz: ";

// What failed, as the message names it.
constexpr std::string_view WRITE_ERROR = "write error";
constexpr std::string_view READ_ERROR = "read error";

// The message without a line end; `reason` is the system's own text for the error.
inline std::string failureMessage(std::string_view what, std::string_view reason) {
    return std::string(MESSAGE_PREFIX) + std::string(what) + ": " + std::string(reason);
}

}  // namespace platform

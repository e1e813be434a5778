// The line the program leaves on standard error when it cannot go on, worded the same on every
// platform: "capital-quiz: write error: No space left on device"; and how every message reaches
// standard error.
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

// Writes the line (without its line end) and a line end on standard error, as the system's own
// commands write theirs. POSIX: its bytes and LF. Windows: the line is UTF-8 text, which a console
// gets as its characters whatever its code page, and a file or a pipe in the system's code page
// (ANSI), ended by CR LF.
void writeErrorLine(std::string_view line);

}  // namespace platform

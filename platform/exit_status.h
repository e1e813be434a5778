// The program's exit statuses, the same on every platform.
#pragma once

namespace platform {

// Redirected input has ended, or the command line was answered.
constexpr int EXIT_OK = 0;
// The system failed the program: a standard stream, or the progress file, could not be read or
// written (or was held by another quiz).
constexpr int EXIT_FAILURE_OF_SYSTEM = 1;
// The user's part: a bad argument, or a progress file that is not one.
constexpr int EXIT_USAGE = 2;
// An ending by a signal, as a POSIX shell shows it: this plus the signal's number.
constexpr int EXIT_SIGNAL_BASE = 128;

}  // namespace platform

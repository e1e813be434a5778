// The program's exit statuses, apart from an ending by a signal.
#pragma once

// Redirected input has ended, or the command line was answered.
constexpr int EXIT_OK = 0;
// The system failed the program: a standard stream, or the progress file, could not be read or
// written (or was held by another quiz).
constexpr int EXIT_FAILURE_OF_SYSTEM = 1;
// The user's part: a bad argument, or a progress file that is not one.
constexpr int EXIT_USAGE = 2;

// The terminal's modes as the program changes them, kept process-wide so that every ending, a
// signal handler included, can put them back.
#pragma once

#include <cstdint>

namespace platform {

// No echo, no line mode, no flow control, Enter as 13; with `processed` Ctrl+C stays a signal.
// The settings found first are kept for the restore.
bool enterRawMode(bool processed);

// Raw mode again after a suspension, when the program is in the foreground.
void reenterRawMode();

// Puts the terminal back as the program found it: tty settings and every mode the program
// changed. Async-signal-safe; safe to call more than once.
void restoreTerminal();

// The screen tells when it hides or shows the cursor, so that the restore shows it again.
void noteCursorHidden(bool hidden);

// The terminal was restored meanwhile (a suspension): the screen is to be drawn again, cursor
// visibility included. takeRedrawRequest is true once per request.
void requestRedraw();
bool takeRedrawRequest();

}  // namespace platform

// The terminal's modes as the program changes them, kept process-wide so that every ending, a
// signal handler included, can put them back.
#pragma once

#include <cstddef>

namespace platform {

// No echo, no line mode, no flow control, Enter as 13; with `processed` Ctrl+C stays a signal.
// The settings found first are kept for the restore.
bool enterRawMode(bool processed);

// Whether the terminal is the program's: from the start until a suspension or an ending, and
// again once the program is found in the foreground. Only then does it draw or read keys: a
// background job that reads the terminal is stopped, and one that draws paints over the shell.
bool terminalHeld();

// Gives the terminal back as the program found it: the scroll region reset, the cursor shown at
// the start of a fresh line below the program's text, the tty settings. Only while the terminal
// is held and the program is not in the background; afterwards it is not held.
// Async-signal-safe.
void restoreTerminal();

// A suspension restores the terminal and keeps it from being regained until the resumption,
// which takes it afresh in the foreground.
void suspendTerminal();
void resumeTerminal();

// Takes the terminal again when it is not held but the program is in the foreground (a shell's
// `fg` may send no signal): raw mode again, and everything is to be drawn anew. True when the
// terminal is held.
bool regainTerminal();

// Whether the terminal driver sends each line feed written to standard output as CR LF (ONLCR).
bool lineFeedReturnsCarriage();

// The screen tells when it hides or shows the cursor, and after each draw the row where a line
// below its text begins (the height when that line is below the screen), for the restore.
void noteCursorHidden(bool hidden);
void noteRowBelowText(int row);
// Without a screen, plain output tells whether its last line is unfinished.
void noteLineOpen(bool open);

// True once after each regain: the terminal's content is unknown and everything is drawn anew.
bool takeRedrawRequest();

// Writes all of `bytes` unless `fd` takes nothing for `timeoutMs`, so that an ending is never
// held up for ever by a reader that has stopped reading. Async-signal-safe.
void writeWithin(int fd, const void* bytes, size_t count, int timeoutMs);

}  // namespace platform

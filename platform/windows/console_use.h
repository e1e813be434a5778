// The console as the program uses it, and as it gives it back. What the program changes in the
// user's console (the input mode, the cursor's look) is kept as it was found, so that every ending
// can put it back; the window stays where the program last left it, whatever the user does with
// it meanwhile; and once the console has been given back, the program changes nothing more in it.
//
// The control routine runs on a thread of its own, so each change the program makes holds the
// console (ConsoleHold), and so does the ending: a change under way is finished before the ending
// starts, and none comes after it.
#pragma once

#include <windows.h>

#include <cstdint>

namespace platform {

// Held for one change to the console.
class ConsoleHold {
public:
    ConsoleHold();
    ~ConsoleHold();
    ConsoleHold(const ConsoleHold&) = delete;
    ConsoleHold& operator=(const ConsoleHold&) = delete;
    ConsoleHold(ConsoleHold&&) = delete;
    ConsoleHold& operator=(ConsoleHold&&) = delete;

    // False once the console has been given back.
    bool ours() const;

private:
    bool ours_ = false;
};

// Sets the input mode the program needs, without virtual-terminal input (with it the console
// would send the cursor keys as escape sequences); the first change keeps the mode found there.
bool setProgramInputMode(HANDLE input, uint32_t mode);
// Puts the program's input mode back when another program on the console has changed it.
void keepProgramInputMode();

// Sets the cursor's look; the first change keeps the look found there.
bool setProgramCursorInfo(HANDLE output, const CONSOLE_CURSOR_INFO& cursor);

// The screen buffer as the program left it: a window the user has moved up or down (with the
// scroll bar or the mouse wheel) goes back first, as the console itself brings it back at a key
// press, so that the rows the program counts from the window's top stay the rows of its text. A
// window of another size is the user's new window, and is taken as it is.
bool readProgramScreen(HANDLE output, CONSOLE_SCREEN_BUFFER_INFO& info);
// Places the cursor; a cell outside the window brings the window to it, and that window is
// taken as the program's.
bool placeProgramCursor(HANDLE output, COORD at);
// Moves the window to the buffer rows top to bottom; it keeps its own columns.
bool moveProgramWindow(HANDLE output, SHORT top, SHORT bottom);
// The rows of text the window shows go up above it, by line feeds on its last row: the window
// moves down the buffer while there are rows below it, and then the buffer's content scrolls up.
void keepShownTextAbove(HANDLE output);

// Gives the console back as the program found it: the cursor's look, the cursor at the start of
// a fresh line below the program's text, and the input mode. From then on the program changes
// nothing in the console. Safe from any thread, and more than once.
void giveConsoleBack();

// Forgets all of it, as at process start: for tests, which bring about endings and go on.
void resetConsoleUse();

}  // namespace platform

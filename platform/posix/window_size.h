// The terminal window's changes of size, as SIGWINCH reports them. Each report is read at once on
// the signal thread, so that a window shrunk and grown back between two looks of the program is
// still seen at its smallest: on the way the terminal dropped rows below its cursor and pushed
// rows into its scroll-back, and pulled rows back from it as it grew.
#pragma once

namespace platform {

struct WindowSize {
    int columns = 0;
    int rows = 0;
};

// The window's size now; false when the terminal cannot tell it.
bool readWindowSize(WindowSize& size);

// Reads the window's size; called for each SIGWINCH, outside signal context.
void noteWindowChange();

// The smallest columns and rows read since the last call; false when no change was reported.
bool takeSmallestWindow(WindowSize& size);

}  // namespace platform

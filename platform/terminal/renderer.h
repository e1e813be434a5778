// The renderer: the front buffer of the terminal screen, what the terminal shows as far as it is
// known, and the bytes that bring the terminal up to the grid's wanted cells (the back buffer)
// with as few bytes as it can. It alone writes the shown cells.
#pragma once

#include <string>

#include "platform/platform.h"
#include "platform/terminal/grid.h"

namespace platform {

// What is known of the terminal from the start and does not change.
struct TerminalTraits {
    bool utf8 = false;  // glyphs go out as UTF-8; otherwise as ASCII with '?' for the rest
    // Asks the terminal driver whether it sends a line feed as CR LF (ONLCR); without it, a line
    // feed is taken to move down alone.
    bool (*askLineFeedMode)() = nullptr;
};

struct Renderer {
    TerminalTraits traits;
    // The driver's line feed mode as last asked. Another program may change it at any time
    // (stty), so it is asked again at the first line feed that moves the cursor after each
    // drawing: once an answer, not once a key.
    bool lineFeedModeKnown = false;
    bool lineFeedReturns = false;
    int terminalColumns = 0;  // the terminal's own size, as last read
    int terminalRows = 0;
    int rowOffset = 0;  // terminal rows above the grid, on a terminal taller than the grid's bound
    // Nothing was drawn yet: the terminal shows the user's text with its cursor just after it.
    bool untouched = true;
    // Rows the program sent into the terminal's scroll-back, which a taller window pulls back into
    // view (counted up to the most a growth of the grid can pull).
    int scrollBackRows = 0;
    Cells shown;  // laid out as the grid's wanted cells
    bool terminalCursorKnown = false;
    Coord terminalCursor;
    bool terminalVisibilityKnown = true;  // a terminal starts with its cursor shown
    bool terminalCursorVisible = true;
    std::string output;  // bytes for the terminal, not yet sent
};

// The terminal's size as read, and where on it the grid of `gridHeight` rows lies: at its top
// left, or at the bottom of a terminal taller than the grid's bound.
void placeGrid(Renderer& renderer, int columns, int rows, int gridHeight);

// Appends to the output what makes the terminal show the grid: the dirty rows' cells, the cursor
// in its place and with its visibility.
void drawGrid(Renderer& renderer, Grid& grid);
// The cells alone, before a scroll or a clear that the terminal is to do itself.
void drawCells(Renderer& renderer, Grid& grid);
// The drawing is over: until the next one the program waits, and another program may change the
// driver's modes meanwhile.
void forgetLineFeedMode(Renderer& renderer);

// Scrolls the terminal's rows top to bottom up by n with line feeds on the bottom row: over the
// whole screen the top lines go to the terminal's scroll-back; otherwise inside a scroll region.
// What the grid changed before goes out first.
void scrollTerminalRows(Renderer& renderer, Grid& grid, int top, int bottom, int n);
// n line feeds on the bottom row: the terminal's top n rows go to its scroll-back.
void lineFeedsOnBottomRow(Renderer& renderer, Grid& grid, int n);
// Before the screen is cleared (its wanted rows blank from the top), the rows of text the
// terminal shows scroll up into its scroll-back.
void keepClearedText(Renderer& renderer, Grid& grid);

// The terminal's content, cursor and cursor visibility are unknown: everything is drawn anew.
void forgetShown(Renderer& renderer, Grid& grid);
// The grid has a new size, its old row `top` now its top row, as the terminal's rows went: what
// the terminal shows is unknown, and its cursor is on the same row of text as before.
void resizeShown(Renderer& renderer, const Grid& grid, int top);
// The row the terminal's cursor is on: where the program left it, or before the program drew,
// the console cursor's, just after the user's own text.
int terminalCursorRow(const Renderer& renderer, const Grid& grid);
// Rows that went into the terminal's scroll-back, and rows a taller window pulls back out of it
// (at most `rows`; returns how many).
void noteScrollBack(Renderer& renderer, int rows);
int pullBackRows(Renderer& renderer, int rows);

}  // namespace platform

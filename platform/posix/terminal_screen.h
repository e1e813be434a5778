// The terminal as a console screen buffer: the buffer is the terminal window, its cells are kept
// in a grid, and changes reach the terminal as control sequences.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace platform {

// A grid cell whose content is not known: the program never wrote it, or the terminal's copy was
// lost to a resize or a resume.
constexpr int16_t UNKNOWN_CELL = -1;

// The largest grid: more than a person can read on any display (an 8K screen in a 6x12-pixel font
// shows 1280 by 360 cells), so that a terminal reporting a size of 32767x32767 costs at most a few
// megabytes and a key still costs well under a millisecond. A larger terminal is used in its
// bottom-left part, where line feeds on the bottom row scroll it as usual.
constexpr int MAX_GRID_COLUMNS = 1024;
constexpr int MAX_GRID_ROWS = 512;

// What a flush needs to know of a grid row without looking at its cells.
struct GridRow {
    bool changed = true;  // its cells may differ from what the terminal shows
    bool blank = false;   // the wanted cells that the window shows are all blank
};

// `wanted` is what the program stored in each cell, `shown` what the terminal displays as far as
// it is known. Cell changes are drawn as the difference of the two when output is flushed, so a
// cell written twice goes out once; a scroll goes out at once, so that the lines leaving the top
// reach the terminal's scroll-back. A flush looks only at the rows that changed since the last.
struct TerminalScreen {
    bool utf8 = false;  // glyphs go out as UTF-8; otherwise as ASCII with '?' for the rest
    // The terminal driver sends a line feed as CR LF (ONLCR): a line feed alone starts the next row.
    // Another program may change that at any time (stty), so the driver is asked again
    // (askLineFeedMode, when there is one) at the first line feed that moves the cursor after each
    // drawing: once an answer, not once a key.
    bool (*askLineFeedMode)() = nullptr;
    bool lineFeedModeKnown = false;
    bool lineFeedReturns = false;
    int width = 0;  // the grid, the terminal's size within the bound
    int height = 0;
    // Cells kept per row: the widest the grid has been, so that a narrower window hides the ends
    // of its rows instead of dropping them, and a wider one shows them again.
    int stride = 0;
    int terminalColumns = 0;  // the terminal's own size, as last read
    int terminalRows = 0;
    int rowOffset = 0;      // terminal rows above the grid, on a terminal taller than the bound
    bool tooSmall = false;  // the terminal shrank under 2x2, the grid's least size: nothing is drawn
    // Nothing was drawn yet: the terminal shows the user's text with its cursor just after it.
    bool untouched = true;
    // Rows the program sent into the terminal's scroll-back, which a taller window pulls back into
    // view (counted up to the most a growth of the grid can pull).
    int scrollBackRows = 0;
    std::vector<int16_t> wanted;  // `stride` cells a row, each a code page 437 byte or UNKNOWN_CELL
    std::vector<int16_t> shown;
    std::vector<GridRow> rows;  // one a row, kept up to date as cells change
    // The console cursor. Its column may lie past the edge of a window made narrower, and comes
    // back when the window is wide again, unless the cursor was moved meanwhile.
    Coord cursor;
    CursorInfo cursorInfo;  // the console cursor's size and visibility
    bool terminalCursorKnown = false;
    Coord terminalCursor;
    bool terminalVisibilityKnown = true;  // a terminal starts with its cursor shown
    bool terminalCursorVisible = true;
    bool changed = false;  // something to draw since the last flush
    std::string output;    // bytes for the terminal, not yet sent
};

// Takes the terminal's size as read: the grid follows it within the bound. After a first size
// the grid is at least 2x2, so that the console stays a console; a terminal smaller than that gets
// nothing until it is larger again.
void takeTerminalSize(TerminalScreen& screen, int columns, int rows);
// Gives the grid a new size the way a terminal resizes its screen, so that each row of the grid
// stays on the terminal row that shows it. A shrink drops the rows below the terminal's cursor
// first and then pushes the top rows into the scroll-back. A growth keeps the rows in place with
// blank rows below; the rows the terminal pulls back from its scroll-back into the new top rows
// are scrolled back into it at once. All that the terminal shows becomes unknown, so everything is
// drawn anew.
void resizeTerminalScreen(TerminalScreen& screen, int width, int height);
// The terminal's content, cursor and cursor visibility are unknown: everything is drawn anew.
void forgetTerminalContent(TerminalScreen& screen);

// The console operations on the grid, with the platform's meaning and failures.
bool inside(const TerminalScreen& screen, Coord at);
Coord consoleCursor(const TerminalScreen& screen);  // inside the window
bool storeCells(TerminalScreen& screen, const Cell* cells, int count, Coord at);
// A blank fill from the top row that leaves the screen blank down to the last row of text the
// terminal shows is a clear: that text is first scrolled up into the terminal's scroll-back.
bool fillCells(TerminalScreen& screen, uint8_t ch, uint32_t count, Coord at);
bool scrollCells(TerminalScreen& screen, Rect source, Coord destination, uint8_t fill);
// The window is the whole terminal and cannot move: only that window is accepted.
bool windowFits(const TerminalScreen& screen, Rect window);
bool moveCursor(TerminalScreen& screen, Coord at);
void showCursor(TerminalScreen& screen, const CursorInfo& info);

// Appends a cell's code page 437 byte as the terminal shows it: its glyph, as UTF-8 or, without
// UTF-8, as ASCII with '?' for the rest. No byte reaches the terminal as a control character.
void appendGlyph(std::string& out, bool utf8, int16_t cell);

// The terminal row (0-based) where a line below everything the program shows begins: below the
// last row that is not blank and below the cursor, unless the cursor is at the start of its row.
// The terminal's height when that line is below the screen.
int rowBelowText(const TerminalScreen& screen);

// Appends to `output` what makes the terminal show the grid, the cursor in its place and with
// its visibility; appends nothing when nothing changed or the terminal is too small.
void drawTerminalScreen(TerminalScreen& screen);

}  // namespace platform

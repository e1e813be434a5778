// The grid: the back buffer of the terminal screen. The console operations store the cells the
// program wants shown, in code page 437 bytes, and move the console cursor; the renderer
// (renderer.h) brings the terminal up to them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/platform.h"

namespace platform {

// A cell whose content is not known: the program never wrote it, or (in the front buffer) the
// terminal's copy was lost to a resize or a resume.
constexpr int16_t UNKNOWN_CELL = -1;
constexpr int16_t BLANK_CELL = ' ';

// The largest grid: more than a person can read on any display (an 8K screen in a 6x12-pixel font
// shows 1280 by 360 cells), so that a terminal reporting a size of 32767x32767 costs at most a few
// megabytes and a key still costs well under a millisecond. A larger terminal is used in its
// bottom-left part, where line feeds on the bottom row scroll it as usual.
constexpr int MAX_GRID_COLUMNS = 1024;
constexpr int MAX_GRID_ROWS = 512;

// Cells row by row, `stride` a row: the wanted ones here, the shown ones in the renderer.
using Cells = std::vector<int16_t>;

// What a drawing needs to know of a row without looking at its cells.
struct GridRow {
    // A dirty row: its wanted cells may differ from what the terminal shows. The grid marks the
    // rows it changes, the renderer those whose shown cells it changed without drawing them (a
    // scroll, a resume); a drawing looks at the dirty rows alone and cleans them.
    bool dirty = true;
    bool blank = false;  // the wanted cells that the window shows are all blank
};

struct Grid {
    int width = 0;  // the terminal's size, within the bound
    int height = 0;
    // Cells kept per row: the widest the grid has been, so that a narrower window hides the ends
    // of its rows instead of dropping them, and a wider one shows them again.
    int stride = 0;
    Cells wanted;
    std::vector<GridRow> rows;
    // The console cursor. Its column may lie past the edge of a window made narrower, and comes
    // back when the window is wide again, unless the cursor was moved meanwhile.
    Coord cursor;
    CursorInfo cursorInfo;  // the console cursor's size and visibility
    bool changed = false;   // something to draw since the last drawing
};

// Inline: drawing a row looks at each of its cells.
inline size_t cellIndex(const Grid& grid, int x, int y) {
    return static_cast<size_t>(y) * static_cast<size_t>(grid.stride) + static_cast<size_t>(x);
}
bool inside(const Grid& grid, Coord at);
// Whether the cells of rows first to last, as far as the window shows them, are all blank.
bool rowsAreBlank(const Cells& cells, const Grid& grid, int first, int last);
// The console cursor, inside the window.
Coord consoleCursor(const Grid& grid);

// Gives the grid a new size, the old row `top` becoming its top row: each row keeps its cells,
// rows added below are blank, and every row is dirty. The first size makes every cell unknown:
// the terminal's content is left alone until the program writes.
void resizeGrid(Grid& grid, int width, int height, int top);

// The console operations on the wanted cells, with the platform's meaning and failures.
bool storeCells(Grid& grid, const Cell* cells, int count, Coord at);
// Fills count cells in reading order from `at`, onto the following rows as far as the grid goes.
// A row blanked to its last column is blank beyond it too: its hidden end does not come back.
void fillCells(Grid& grid, uint8_t ch, uint32_t count, Coord at);
// The last row a fill of `count` cells (at least one) from `at` reaches, within the grid.
int lastRowFilled(const Grid& grid, uint32_t count, Coord at);
// Moves the cells of `source` so that its top-left lands on `destination`; the source cells the
// destination does not cover become `fill`. Whole rows keep their hidden ends.
void moveCells(Grid& grid, Rect source, Coord destination, int16_t fill);
bool moveCursor(Grid& grid, Coord at);
void showCursor(Grid& grid, const CursorInfo& info);

// The renderer's side of the dirty rows: what the terminal shows of rows first to last changed
// without their being drawn, and a drawing has cleaned them all.
void markRowsDirty(Grid& grid, int first, int last);
void cleanRows(Grid& grid);
// Whether something changed since the last look; the look forgets it.
bool takeChange(Grid& grid);

}  // namespace platform

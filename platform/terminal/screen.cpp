// The terminal screen: the console operations on the grid, the scrolls and clears that reach the
// terminal's scroll-back, and the grid following the terminal's size.
#include "platform/terminal/screen.h"

#include <algorithm>

#include "platform/terminal/sequences.h"

namespace platform {
namespace {

// A console needs two rows and two columns; the console layer takes less for no console at all.
constexpr int MIN_SIDE = 2;

// Text written since the last drawing on rows about to be blanked is drawn first: blanking a
// whole screen is how it is cleared, and how the screen writer scrolls by all its rows or more at
// once, and either way the text goes up into the terminal's scroll-back (keepClearedText), which
// it can only do once the terminal has shown it.
void drawTextToBeBlanked(TerminalScreen& screen, int first, int last) {
    for (int y = first; y <= last; ++y) {
        const GridRow& row = screen.grid.rows[static_cast<size_t>(y)];
        if (row.dirty && !row.blank) return drawCells(screen.renderer, screen.grid);
    }
}

}  // namespace

TerminalScreen newTerminalScreen(TerminalTraits traits) {
    TerminalScreen screen;
    screen.renderer.traits = traits;
    return screen;
}

bool isTerminalSize(const TerminalScreen& screen, int columns, int rows) {
    return columns == screen.renderer.terminalColumns && rows == screen.renderer.terminalRows;
}

void takeTerminalSize(TerminalScreen& screen, int columns, int rows) {
    if (isTerminalSize(screen, columns, rows)) return;
    // A first size under 2x2 is no console at all; later the grid stays a console.
    const int least = screen.grid.width == 0 ? 1 : MIN_SIDE;
    const int width = std::clamp(columns, least, MAX_GRID_COLUMNS);
    const int height = std::clamp(rows, least, MAX_GRID_ROWS);
    screen.tooSmall = columns < width || rows < height;
    placeGrid(screen.renderer, columns, rows, height);
    if (width == screen.grid.width && height == screen.grid.height) {
        forgetTerminalContent(screen);
    } else {
        resizeTerminalScreen(screen, width, height);
    }
}

void resizeTerminalScreen(TerminalScreen& screen, int width, int height) {
    Grid& grid = screen.grid;
    Renderer& renderer = screen.renderer;
    int top = 0;  // the old row that becomes the top row
    int pulled = 0;
    if (height < grid.height) {
        top = std::max(0, terminalCursorRow(renderer, grid) + 1 - height);
        noteScrollBack(renderer, top);
    } else {
        pulled = pullBackRows(renderer, height - grid.height);
    }
    resizeGrid(grid, width, height, top);
    resizeShown(renderer, grid, top);
    if (pulled > 0) lineFeedsOnBottomRow(renderer, grid, pulled);
}

void forgetTerminalContent(TerminalScreen& screen) { forgetShown(screen.renderer, screen.grid); }

Coord gridSize(const TerminalScreen& screen) { return at(screen.grid.width, screen.grid.height); }

bool inside(const TerminalScreen& screen, Coord at) { return inside(screen.grid, at); }

Coord consoleCursor(const TerminalScreen& screen) { return consoleCursor(screen.grid); }

const CursorInfo& cursorInfo(const TerminalScreen& screen) { return screen.grid.cursorInfo; }

bool storeCells(TerminalScreen& screen, const Cell* cells, int count, Coord at) {
    return storeCells(screen.grid, cells, count, at);
}

bool fillCells(TerminalScreen& screen, uint8_t ch, uint32_t count, Coord at) {
    Grid& grid = screen.grid;
    if (!inside(grid, at)) return false;
    const bool blanks = ch == BLANK_CELL;
    if (blanks && count > 0) drawTextToBeBlanked(screen, at.y, lastRowFilled(grid, count, at));
    fillCells(grid, ch, count, at);
    if (blanks && at.y == 0) keepClearedText(screen.renderer, grid);
    return true;
}

bool scrollCells(TerminalScreen& screen, Rect source, Coord destination, uint8_t fill) {
    Grid& grid = screen.grid;
    source.left = std::max<int16_t>(source.left, 0);
    source.top = std::max<int16_t>(source.top, 0);
    source.right = std::min(source.right, static_cast<int16_t>(grid.width - 1));
    source.bottom = std::min(source.bottom, static_cast<int16_t>(grid.height - 1));
    if (source.left > source.right || source.top > source.bottom) return false;
    // Whole rows moving up are the terminal's own scroll; any other move is drawn as cells.
    const bool rowsUp = source.left == 0 && source.right == grid.width - 1 && destination.x == 0 &&
                        destination.y >= 0 && destination.y < source.top;
    if (rowsUp) scrollTerminalRows(screen.renderer, grid, destination.y, source.bottom, source.top - destination.y);
    moveCells(grid, source, destination, fill);
    return true;
}

bool windowFits(const TerminalScreen& screen, Rect window) {
    return window.left == 0 && window.top == 0 && window.right == screen.grid.width - 1 &&
           window.bottom == screen.grid.height - 1;
}

bool moveCursor(TerminalScreen& screen, Coord at) { return moveCursor(screen.grid, at); }

void showCursor(TerminalScreen& screen, const CursorInfo& info) { showCursor(screen.grid, info); }

bool followsWindowSize(const TerminalScreen& screen) { return screen.grid.changed || !screen.renderer.untouched; }

void drawTerminalScreen(TerminalScreen& screen) {
    if (!screen.tooSmall && takeChange(screen.grid)) drawGrid(screen.renderer, screen.grid);
    forgetLineFeedMode(screen.renderer);
}

void ringBell(TerminalScreen& screen) { screen.renderer.output += sequences::BEL; }

bool hasOutput(const TerminalScreen& screen) { return !screen.renderer.output.empty() && !screen.tooSmall; }

void takeOutput(TerminalScreen& screen, std::vector<uint8_t>& bytes) {
    std::string& output = screen.renderer.output;
    bytes.insert(bytes.end(), output.begin(), output.end());
    output.clear();
}

void dropOutput(TerminalScreen& screen) { screen.renderer.output.clear(); }

bool terminalCursorHidden(const TerminalScreen& screen) { return !screen.renderer.terminalCursorVisible; }

int rowBelowText(const TerminalScreen& screen) {
    const Grid& grid = screen.grid;
    const int belowCursor = grid.cursor.x > 0 ? grid.cursor.y + 1 : grid.cursor.y;
    int below = grid.height;
    while (below > belowCursor && grid.rows[static_cast<size_t>(below - 1)].blank) --below;
    return below + screen.renderer.rowOffset;
}

}  // namespace platform

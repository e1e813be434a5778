// The renderer: the grid's dirty rows drawn on the terminal, and the scrolls the terminal does
// itself.
//
// Outline, read bottom-up. drawGrid sends what changed: drawCells takes the blank rows at the
// bottom in one ED and draws each dirty row with drawRow, which first tries the terminal's own
// delete of a cell (DCH, deleteCellIfShorter), then writes the cells that differ and erases a
// changed blank end (EL). Each cursor move is the shortest of cursorMove's candidates: an
// absolute move (CUP), a move along the row, or writing again what the cells already show.
// Below it, the scrolls the terminal does with line feeds, so that what leaves the screen reaches
// its scroll-back (scrollTerminalRows, keepClearedText), and what a resize or a resume leaves
// unknown.
#include "platform/terminal/renderer.h"

#include <algorithm>

#include "platform/terminal/glyphs.h"
#include "platform/terminal/sequences.h"

namespace platform {
namespace {

Cells::iterator shownRow(Renderer& renderer, const Grid& grid, int y) {
    return renderer.shown.begin() + static_cast<std::ptrdiff_t>(cellIndex(grid, 0, y));
}

bool samePlace(Coord a, Coord b) { return a.x == b.x && a.y == b.y; }

// The grid's row y is the terminal's row y + rowOffset.
std::string absoluteMove(const Renderer& renderer, Coord to) {
    const int row = to.y + renderer.rowOffset;
    if (row == 0 && to.x == 0) return std::string(sequences::CUP_HOME);
    std::string move;
    sequences::appendCup(move, row + 1, to.x + 1);
    return move;
}

std::string horizontalMove(int from, int to) {
    std::string move;
    if (to == from) return move;
    if (to == 0) {
        move = sequences::CR;
    } else if (to == from + 1) {
        move = sequences::CUF_ONE;
    } else if (to > from) {
        sequences::appendCuf(move, to - from);
    } else if (from - to <= 3) {  // a few columns left: as many BS are shorter than CHA
        move.assign(static_cast<size_t>(from - to), sequences::BS);
    } else {
        sequences::appendCha(move, to + 1);
    }
    return move;
}

// Moving right by writing again what the cells already show, when that is shorter than `limit`;
// empty when not.
std::string rewriteMove(const Renderer& renderer, const Grid& grid, Coord from, int toX, size_t limit) {
    std::string glyphs;
    for (int x = from.x; x < toX && glyphs.size() < limit; ++x) {
        const int16_t cell = renderer.shown[cellIndex(grid, x, from.y)];
        if (cell == UNKNOWN_CELL) return "";
        appendGlyph(glyphs, renderer.traits.utf8, static_cast<uint8_t>(cell));
    }
    return glyphs.size() < limit ? glyphs : "";
}

std::string moveAlongRow(const Renderer& renderer, const Grid& grid, Coord from, int toX) {
    std::string move = horizontalMove(from.x, toX);
    if (toX <= from.x) return move;
    const std::string rewrite = rewriteMove(renderer, grid, from, toX, move.size());
    return rewrite.empty() ? move : rewrite;
}

bool lineFeedReturns(Renderer& renderer) {
    if (!renderer.lineFeedModeKnown && renderer.traits.askLineFeedMode != nullptr) {
        renderer.lineFeedReturns = renderer.traits.askLineFeedMode();
        renderer.lineFeedModeKnown = true;
    }
    return renderer.lineFeedReturns;
}

// The shortest sequence that takes the terminal's cursor to `to`. A line feed is only used
// above the bottom row, where it cannot scroll.
std::string cursorMove(Renderer& renderer, const Grid& grid, Coord to) {
    std::string absolute = absoluteMove(renderer, to);
    if (!renderer.terminalCursorKnown) return absolute;
    const Coord from = renderer.terminalCursor;
    if (samePlace(from, to)) return "";
    std::string relative;
    if (to.y == from.y) {
        relative = moveAlongRow(renderer, grid, from, to.x);
    } else if (to.y == from.y + 1) {
        relative = lineFeedReturns(renderer) ? std::string(1, sequences::LF) : std::string(sequences::CR_LF);
        relative += moveAlongRow(renderer, grid, {0, to.y}, to.x);
    } else {
        return absolute;
    }
    return relative.size() < absolute.size() ? relative : absolute;
}

void moveTerminalCursor(Renderer& renderer, const Grid& grid, Coord to) {
    renderer.output += cursorMove(renderer, grid, to);
    renderer.terminalCursor = to;
    renderer.terminalCursorKnown = true;
    renderer.untouched = false;
}

// Writes the cell's wanted glyph at the terminal's cursor. After a glyph in the last column the
// terminal holds a deferred wrap, so its cursor is placed explicitly before anything follows.
void drawCell(Renderer& renderer, const Grid& grid, int x, int y) {
    const size_t i = cellIndex(grid, x, y);
    appendGlyph(renderer.output, renderer.traits.utf8, static_cast<uint8_t>(grid.wanted[i]));
    renderer.shown[i] = grid.wanted[i];
    renderer.terminalCursor.x = static_cast<int16_t>(x + 1);
    if (x + 1 == grid.width) renderer.terminalCursorKnown = false;
}

bool needsDrawing(const Renderer& renderer, const Grid& grid, int x, int y) {
    const size_t i = cellIndex(grid, x, y);
    return grid.wanted[i] != UNKNOWN_CELL && grid.wanted[i] != renderer.shown[i];
}

// The first column in [x, end) whose cell needs drawing, or end.
int nextToDraw(const Renderer& renderer, const Grid& grid, int x, int end, int y) {
    while (x < end && !needsDrawing(renderer, grid, x, y)) ++x;
    return x;
}

// Roughly the bytes that drawing row y from column `from` on would send: a byte for each changed
// cell before the row's blank end, and an erase when its blank end changed. With `deleted` as if
// the terminal had first deleted the cell at `from`.
size_t drawCost(const Renderer& renderer, const Grid& grid, int from, int y, int blankTail, bool deleted) {
    size_t cells = 0;
    bool erase = false;
    for (int x = from; x < grid.width; ++x) {
        const int16_t wanted = grid.wanted[cellIndex(grid, x, y)];
        const int source = deleted ? x + 1 : x;
        const int16_t shown = source < grid.width ? renderer.shown[cellIndex(grid, source, y)] : BLANK_CELL;
        if (wanted == UNKNOWN_CELL || wanted == shown) continue;
        if (x < blankTail) {
            ++cells;
        } else {
            erase = true;
        }
    }
    return cells + (erase ? sequences::EL.size() : 0);
}

// A character taken out of the middle of a row costs the terminal's own delete (DCH) instead of
// the rest of the row, when that is shorter. Only on a grid as wide as the terminal: on a wider
// terminal a cell from beyond the grid would slide into it.
void deleteCellIfShorter(Renderer& renderer, const Grid& grid, int y, int blankTail) {
    if (grid.width != renderer.terminalColumns) return;
    const int x = nextToDraw(renderer, grid, 0, grid.width, y);
    if (x == grid.width) return;
    // A change no dearer than the delete itself, as a typed character is, is drawn as it is.
    const size_t drawn = drawCost(renderer, grid, x, y, blankTail, false);
    if (drawn <= sequences::DCH.size()) return;
    if (sequences::DCH.size() + drawCost(renderer, grid, x, y, blankTail, true) >= drawn) return;
    moveTerminalCursor(renderer, grid, at(x, y));
    renderer.output += sequences::DCH;
    const auto row = shownRow(renderer, grid, y);
    std::shift_left(row + x, row + grid.width, 1);
    renderer.shown[cellIndex(grid, grid.width - 1, y)] = BLANK_CELL;
}

// Draws the cells of one dirty row that differ from what the terminal shows; a blank end of the
// row is erased (EL) rather than written.
void drawRow(Renderer& renderer, const Grid& grid, int y) {
    int blankTail = grid.width;
    while (blankTail > 0 && grid.wanted[cellIndex(grid, blankTail - 1, y)] == BLANK_CELL) --blankTail;
    deleteCellIfShorter(renderer, grid, y, blankTail);
    int x = nextToDraw(renderer, grid, 0, blankTail, y);
    while (x < blankTail) {
        moveTerminalCursor(renderer, grid, at(x, y));
        drawCell(renderer, grid, x, y);
        x = nextToDraw(renderer, grid, x + 1, blankTail, y);
    }
    const int eraseFrom = nextToDraw(renderer, grid, blankTail, grid.width, y);
    if (eraseFrom == grid.width) return;
    moveTerminalCursor(renderer, grid, at(eraseFrom, y));
    renderer.output += sequences::EL;
    const auto row = shownRow(renderer, grid, y);
    std::fill(row + eraseFrom, row + grid.width, BLANK_CELL);
}

// Whether the terminal shows the rows from `first` down blank. A row that is not dirty shows its
// wanted cells, which are blank there.
bool shownBlankFrom(const Renderer& renderer, const Grid& grid, int first) {
    for (int y = first; y < grid.height; ++y) {
        if (grid.rows[static_cast<size_t>(y)].dirty && !rowsAreBlank(renderer.shown, grid, y, y)) return false;
    }
    return true;
}

void showTerminalCursor(Renderer& renderer, const Grid& grid) {
    const bool visible = grid.cursorInfo.visible;
    if (!renderer.terminalVisibilityKnown || renderer.terminalCursorVisible != visible) {
        renderer.output += visible ? sequences::DECTCEM_SHOW : sequences::DECTCEM_HIDE;
        renderer.terminalVisibilityKnown = true;
        renderer.terminalCursorVisible = visible;
    }
}

// The terminal's rows top to bottom have moved up by n; those freed at the bottom are blank.
void shiftShownUp(Renderer& renderer, Grid& grid, int top, int bottom, int n) {
    const auto regionStart = shownRow(renderer, grid, top);
    const auto regionEnd = shownRow(renderer, grid, bottom + 1);
    const auto keptStart = shownRow(renderer, grid, top + n);
    std::fill(std::move(keptStart, regionEnd, regionStart), regionEnd, BLANK_CELL);
    markRowsDirty(grid, top, bottom);
}

}  // namespace

void placeGrid(Renderer& renderer, int columns, int rows, int gridHeight) {
    renderer.terminalColumns = columns;
    renderer.terminalRows = rows;
    renderer.rowOffset = std::max(rows - gridHeight, 0);
}

void drawGrid(Renderer& renderer, Grid& grid) {
    drawCells(renderer, grid);
    moveTerminalCursor(renderer, grid, consoleCursor(grid));
    showTerminalCursor(renderer, grid);
}

// Blank rows at the bottom, as a cleared screen has, go in one erase; of the rest only the dirty
// ones are looked at.
void drawCells(Renderer& renderer, Grid& grid) {
    int blankFrom = grid.height;
    while (blankFrom > 0 && grid.rows[static_cast<size_t>(blankFrom - 1)].blank) --blankFrom;
    if (!shownBlankFrom(renderer, grid, blankFrom)) {
        moveTerminalCursor(renderer, grid, at(0, blankFrom));
        renderer.output += sequences::ED;
        std::fill(shownRow(renderer, grid, blankFrom), renderer.shown.end(), BLANK_CELL);
    }
    for (int y = 0; y < blankFrom; ++y) {
        if (grid.rows[static_cast<size_t>(y)].dirty) drawRow(renderer, grid, y);
    }
    cleanRows(grid);
}

void forgetLineFeedMode(Renderer& renderer) { renderer.lineFeedModeKnown = false; }

// A scroll region is reset in the same output (resetting homes the cursor, hence the explicit
// moves).
void scrollTerminalRows(Renderer& renderer, Grid& grid, int top, int bottom, int n) {
    drawCells(renderer, grid);
    if (top == 0 && bottom == grid.height - 1) {
        lineFeedsOnBottomRow(renderer, grid, n);
        return;
    }
    const int offset = renderer.rowOffset;
    sequences::appendDecstbm(renderer.output, top + offset + 1, bottom + offset + 1);
    renderer.terminalCursorKnown = false;
    moveTerminalCursor(renderer, grid, at(0, bottom));
    renderer.output.append(static_cast<size_t>(n), sequences::LF);
    renderer.output += sequences::DECSTBM_RESET;
    renderer.terminalCursorKnown = false;
    shiftShownUp(renderer, grid, top, bottom, n);
}

void lineFeedsOnBottomRow(Renderer& renderer, Grid& grid, int n) {
    moveTerminalCursor(renderer, grid, at(0, grid.height - 1));
    renderer.output.append(static_cast<size_t>(n), sequences::LF);
    shiftShownUp(renderer, grid, 0, grid.height - 1, std::min(n, grid.height));
    noteScrollBack(renderer, n);
}

// What an untouched terminal shows is not known, but the user's text ends at its cursor: as many
// line feeds as the grid has rows, sent from there, scroll just the rows down to the cursor's off
// the screen.
void keepClearedText(Renderer& renderer, Grid& grid) {
    int lastText = grid.height - 1;
    while (lastText >= 0 && rowsAreBlank(renderer.shown, grid, lastText, lastText)) --lastText;
    if (lastText < 0 || !rowsAreBlank(grid.wanted, grid, 0, lastText)) return;
    if (!renderer.untouched) {
        lineFeedsOnBottomRow(renderer, grid, lastText + 1);
        return;
    }
    renderer.untouched = false;
    renderer.output += sequences::CR;
    renderer.output.append(static_cast<size_t>(grid.height), sequences::LF);
    noteScrollBack(renderer, grid.height);
    renderer.terminalCursor = at(0, grid.height - 1);
    renderer.terminalCursorKnown = false;
}

void forgetShown(Renderer& renderer, Grid& grid) {
    std::fill(renderer.shown.begin(), renderer.shown.end(), UNKNOWN_CELL);
    markRowsDirty(grid, 0, grid.height - 1);
    renderer.terminalCursorKnown = false;
    renderer.terminalVisibilityKnown = false;
}

void resizeShown(Renderer& renderer, const Grid& grid, int top) {
    renderer.shown.assign(grid.wanted.size(), UNKNOWN_CELL);
    const auto keep = [](int value, int size) { return static_cast<int16_t>(std::clamp(value, 0, size - 1)); };
    const Coord cursor = renderer.terminalCursor;
    renderer.terminalCursor = {keep(cursor.x, grid.width), keep(cursor.y - top, grid.height)};
    renderer.terminalCursorKnown = false;
}

int terminalCursorRow(const Renderer& renderer, const Grid& grid) {
    return renderer.untouched ? grid.cursor.y : renderer.terminalCursor.y;
}

// A growth of the grid pulls back fewer rows than the grid can have, so the count stops there.
void noteScrollBack(Renderer& renderer, int rows) {
    renderer.scrollBackRows = std::min(renderer.scrollBackRows + rows, MAX_GRID_ROWS);
}

int pullBackRows(Renderer& renderer, int rows) {
    const int pulled = std::min(rows, renderer.scrollBackRows);
    renderer.scrollBackRows -= pulled;
    return pulled;
}

}  // namespace platform

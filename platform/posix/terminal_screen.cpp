// The terminal as a console screen buffer: the console operations change a grid of wanted cells,
// and each flush brings the terminal up to them with as few bytes as it can.
//
// Outline, read bottom-up. drawTerminalScreen sends what changed: drawCells, row by row with
// drawRow, erasing blank ends; the cursor moves of cursorMove are the shortest of an absolute
// move, a move along the row and writing again what the cells show. Above it, the console
// operations on the grid (storeCells, fillCells, scrollCells, moveCursor, showCursor) and its size
// (takeTerminalSize, resizeTerminalScreen); scrolls the terminal does with line feeds, so that
// what leaves the screen reaches its scroll-back (scrollTerminalRows, keepClearedText); at the
// top, the grid's own helpers.
#include "platform/posix/terminal_screen.h"

#include <algorithm>
#include <string_view>

#include "platform/code_page_437.h"

namespace platform {

// A cell's glyph as terminal bytes. The code page maps every control byte to a picture (byte 0 to
// a space), so no cell can reach the terminal as a control character.
void appendGlyph(std::string& out, bool utf8, int16_t cell) {
    const char32_t glyph = cp437ToUnicode(static_cast<uint8_t>(cell));
    if (glyph < 0x80 || utf8) {
        appendUtf8(out, glyph);
    } else {
        out += '?';
    }
}

namespace {

constexpr int16_t BLANK = ' ';
// The terminal's own edits of a row: erase to its end, and delete the cell at the cursor (the
// rest of the row slides left and its last column is blanked).
constexpr std::string_view ERASE_TO_END = "\x1b[K";
constexpr std::string_view DELETE_CELL = "\x1b[P";
// A console needs two rows and two columns; the console layer takes less for no console at all.
constexpr int MIN_SIDE = 2;

using Cells = std::vector<int16_t>;

size_t cellIndex(const TerminalScreen& screen, int x, int y) {
    return static_cast<size_t>(y) * static_cast<size_t>(screen.stride) + static_cast<size_t>(x);
}

Cells::iterator rowStart(Cells& cells, const TerminalScreen& screen, int y) {
    return cells.begin() + static_cast<std::ptrdiff_t>(cellIndex(screen, 0, y));
}

Cells::const_iterator rowStart(const Cells& cells, const TerminalScreen& screen, int y) {
    return cells.begin() + static_cast<std::ptrdiff_t>(cellIndex(screen, 0, y));
}

bool inside(const TerminalScreen& screen, int x, int y) {
    return x >= 0 && y >= 0 && x < screen.width && y < screen.height;
}

bool samePlace(Coord a, Coord b) { return a.x == b.x && a.y == b.y; }

Coord at(int x, int y) { return {static_cast<int16_t>(x), static_cast<int16_t>(y)}; }

// Whether the cells of rows first to last (those the window shows) are all blank.
bool rowsAreBlank(const Cells& cells, const TerminalScreen& screen, int first, int last) {
    for (int y = first; y <= last; ++y) {
        const auto row = rowStart(cells, screen, y);
        if (!std::all_of(row, row + screen.width, [](int16_t cell) { return cell == BLANK; })) return false;
    }
    return true;
}

GridRow& gridRow(TerminalScreen& screen, int y) { return screen.rows[static_cast<size_t>(y)]; }

const GridRow& gridRow(const TerminalScreen& screen, int y) { return screen.rows[static_cast<size_t>(y)]; }

// The wanted cells of rows first to last (as far as the grid has them) changed: the rows are
// drawn at the next flush, and whether each is blank is known again.
void wantedRowsChanged(TerminalScreen& screen, int first, int last) {
    for (int y = std::max(first, 0); y <= std::min(last, screen.height - 1); ++y) {
        gridRow(screen, y) = {true, rowsAreBlank(screen.wanted, screen, y, y)};
    }
}

void shownRowsChanged(TerminalScreen& screen, int first, int last) {
    for (int y = first; y <= last; ++y) gridRow(screen, y).changed = true;
}

// A row blanked to its last column is blank beyond it too: its hidden end, left from a wider
// window, does not come back.
void endRow(TerminalScreen& screen, int y) {
    const auto row = rowStart(screen.wanted, screen, y);
    std::fill(row + screen.width, row + screen.stride, BLANK);
}

std::string csi(int n, char final) { return "\x1b[" + std::to_string(n) + final; }

// The grid's row y is the terminal's row y + rowOffset.
std::string absoluteMove(const TerminalScreen& screen, Coord to) {
    const int row = to.y + screen.rowOffset;
    if (row == 0 && to.x == 0) return "\x1b[H";
    return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(to.x + 1) + "H";
}

std::string horizontalMove(int from, int to) {
    if (to == from) return "";
    if (to == 0) return "\r";
    if (to > from) return to - from == 1 ? "\x1b[C" : csi(to - from, 'C');
    if (from - to <= 3) return std::string(static_cast<size_t>(from - to), '\b');
    return csi(to + 1, 'G');
}

// Moving right by writing again what the cells already show, when that is shorter than `limit`;
// empty when not.
std::string rewriteMove(const TerminalScreen& screen, Coord from, int toX, size_t limit) {
    std::string glyphs;
    for (int x = from.x; x < toX && glyphs.size() < limit; ++x) {
        const int16_t cell = screen.shown[cellIndex(screen, x, from.y)];
        if (cell == UNKNOWN_CELL) return "";
        appendGlyph(glyphs, screen.utf8, cell);
    }
    return glyphs.size() < limit ? glyphs : "";
}

std::string moveAlongRow(const TerminalScreen& screen, Coord from, int toX) {
    std::string move = horizontalMove(from.x, toX);
    if (toX <= from.x) return move;
    const std::string rewrite = rewriteMove(screen, from, toX, move.size());
    return rewrite.empty() ? move : rewrite;
}

bool lineFeedReturns(TerminalScreen& screen) {
    if (!screen.lineFeedModeKnown && screen.askLineFeedMode != nullptr) {
        screen.lineFeedReturns = screen.askLineFeedMode();
        screen.lineFeedModeKnown = true;
    }
    return screen.lineFeedReturns;
}

// The shortest sequence that takes the terminal's cursor to `to`. A line feed is only used
// above the bottom row, where it cannot scroll.
std::string cursorMove(TerminalScreen& screen, Coord to) {
    std::string absolute = absoluteMove(screen, to);
    if (!screen.terminalCursorKnown) return absolute;
    const Coord from = screen.terminalCursor;
    if (samePlace(from, to)) return "";
    std::string relative;
    if (to.y == from.y) {
        relative = moveAlongRow(screen, from, to.x);
    } else if (to.y == from.y + 1) {
        relative = (lineFeedReturns(screen) ? "\n" : "\r\n") + moveAlongRow(screen, {0, to.y}, to.x);
    } else {
        return absolute;
    }
    return relative.size() < absolute.size() ? relative : absolute;
}

void moveTerminalCursor(TerminalScreen& screen, Coord to) {
    screen.output += cursorMove(screen, to);
    screen.terminalCursor = to;
    screen.terminalCursorKnown = true;
    screen.untouched = false;
}

// Writes the cell's wanted glyph at the terminal's cursor. After a glyph in the last column the
// terminal holds a deferred wrap, so its cursor is placed explicitly before anything follows.
void drawCell(TerminalScreen& screen, int x, int y) {
    const size_t i = cellIndex(screen, x, y);
    appendGlyph(screen.output, screen.utf8, screen.wanted[i]);
    screen.shown[i] = screen.wanted[i];
    screen.terminalCursor.x = static_cast<int16_t>(x + 1);
    if (x + 1 == screen.width) screen.terminalCursorKnown = false;
}

bool needsDrawing(const TerminalScreen& screen, int x, int y) {
    const size_t i = cellIndex(screen, x, y);
    return screen.wanted[i] != UNKNOWN_CELL && screen.wanted[i] != screen.shown[i];
}

// The first column in [x, end) whose cell needs drawing, or end.
int nextToDraw(const TerminalScreen& screen, int x, int end, int y) {
    while (x < end && !needsDrawing(screen, x, y)) ++x;
    return x;
}

// Roughly the bytes that drawing row y from column `from` on would send: a byte for each changed
// cell before the row's blank end, and an erase when its blank end changed. With `deleted` as if
// the terminal had first deleted the cell at `from`.
size_t drawCost(const TerminalScreen& screen, int from, int y, int blankTail, bool deleted) {
    size_t cells = 0;
    bool erase = false;
    for (int x = from; x < screen.width; ++x) {
        const int16_t wanted = screen.wanted[cellIndex(screen, x, y)];
        const int source = deleted ? x + 1 : x;
        const int16_t shown = source < screen.width ? screen.shown[cellIndex(screen, source, y)] : BLANK;
        if (wanted == UNKNOWN_CELL || wanted == shown) continue;
        if (x < blankTail) {
            ++cells;
        } else {
            erase = true;
        }
    }
    return cells + (erase ? ERASE_TO_END.size() : 0);
}

// A character taken out of the middle of a row costs the terminal's own delete instead of the
// rest of the row, when that is shorter. Only on a grid as wide as the terminal: on a wider
// terminal a cell from beyond the grid would slide into it.
void deleteCellIfShorter(TerminalScreen& screen, int y, int blankTail) {
    if (screen.width != screen.terminalColumns) return;
    const int x = nextToDraw(screen, 0, screen.width, y);
    if (x == screen.width) return;
    // A change no dearer than the delete itself, as a typed character is, is drawn as it is.
    const size_t drawn = drawCost(screen, x, y, blankTail, false);
    if (drawn <= DELETE_CELL.size() || DELETE_CELL.size() + drawCost(screen, x, y, blankTail, true) >= drawn) return;
    moveTerminalCursor(screen, at(x, y));
    screen.output += DELETE_CELL;
    const auto row = rowStart(screen.shown, screen, y);
    std::shift_left(row + x, row + screen.width, 1);
    screen.shown[cellIndex(screen, screen.width - 1, y)] = BLANK;
}

// Draws the changed cells of one row; a blank end of the row is erased rather than written.
void drawRow(TerminalScreen& screen, int y) {
    int blankTail = screen.width;
    while (blankTail > 0 && screen.wanted[cellIndex(screen, blankTail - 1, y)] == BLANK) --blankTail;
    deleteCellIfShorter(screen, y, blankTail);
    int x = nextToDraw(screen, 0, blankTail, y);
    while (x < blankTail) {
        moveTerminalCursor(screen, at(x, y));
        drawCell(screen, x, y);
        x = nextToDraw(screen, x + 1, blankTail, y);
    }
    const int eraseFrom = nextToDraw(screen, blankTail, screen.width, y);
    if (eraseFrom == screen.width) return;
    moveTerminalCursor(screen, at(eraseFrom, y));
    screen.output += ERASE_TO_END;
    const auto row = rowStart(screen.shown, screen, y);
    std::fill(row + eraseFrom, row + screen.width, BLANK);
}

// Whether the terminal shows the rows from `first` down blank. A row that did not change shows
// its wanted cells, which are blank there.
bool shownBlankFrom(const TerminalScreen& screen, int first) {
    for (int y = first; y < screen.height; ++y) {
        if (gridRow(screen, y).changed && !rowsAreBlank(screen.shown, screen, y, y)) return false;
    }
    return true;
}

// Brings the terminal's cells up to the wanted ones. Blank rows at the bottom, as a cleared
// screen has, go in one erase; of the rest only those that changed are drawn.
void drawCells(TerminalScreen& screen) {
    int blankFrom = screen.height;
    while (blankFrom > 0 && gridRow(screen, blankFrom - 1).blank) --blankFrom;
    if (!shownBlankFrom(screen, blankFrom)) {
        moveTerminalCursor(screen, at(0, blankFrom));
        screen.output += "\x1b[J";
        std::fill(rowStart(screen.shown, screen, blankFrom), screen.shown.end(), BLANK);
    }
    for (int y = 0; y < blankFrom; ++y) {
        if (gridRow(screen, y).changed) drawRow(screen, y);
    }
    for (GridRow& row : screen.rows) row.changed = false;
}

void showTerminalCursor(TerminalScreen& screen) {
    const bool visible = screen.cursorInfo.visible;
    if (!screen.terminalVisibilityKnown || screen.terminalCursorVisible != visible) {
        screen.output += visible ? "\x1b[?25h" : "\x1b[?25l";
        screen.terminalVisibilityKnown = true;
        screen.terminalCursorVisible = visible;
    }
}

// Rows that went into the terminal's scroll-back. A growth of the grid pulls back fewer rows than
// the grid can have, so the count stops there.
void noteScrollBack(TerminalScreen& screen, int rows) {
    screen.scrollBackRows = std::min(screen.scrollBackRows + rows, MAX_GRID_ROWS);
}

// The terminal's rows top to bottom have moved up by n; those freed at the bottom are blank.
void shiftShownUp(TerminalScreen& screen, int top, int bottom, int n) {
    const auto regionStart = rowStart(screen.shown, screen, top);
    const auto regionEnd = rowStart(screen.shown, screen, bottom + 1);
    const auto keptStart = rowStart(screen.shown, screen, top + n);
    std::fill(std::move(keptStart, regionEnd, regionStart), regionEnd, BLANK);
    shownRowsChanged(screen, top, bottom);
}

// n line feeds on the bottom row scroll the whole terminal: its top n rows go to its scroll-back.
void lineFeedsOnBottomRow(TerminalScreen& screen, int n) {
    moveTerminalCursor(screen, at(0, screen.height - 1));
    screen.output.append(static_cast<size_t>(n), '\n');
    shiftShownUp(screen, 0, screen.height - 1, std::min(n, screen.height));
    noteScrollBack(screen, n);
}

// Scrolls rows top to bottom of the terminal up by n with line feeds on the bottom row: over the
// whole screen the top lines go to the terminal's scroll-back; otherwise inside a scroll region,
// which is reset in the same output (resetting homes the cursor, hence the explicit moves).
void scrollTerminalRows(TerminalScreen& screen, int top, int bottom, int n) {
    drawCells(screen);
    if (top == 0 && bottom == screen.height - 1) {
        lineFeedsOnBottomRow(screen, n);
        return;
    }
    const int offset = screen.rowOffset;
    screen.output += "\x1b[" + std::to_string(top + offset + 1) + ";" + std::to_string(bottom + offset + 1) + "r";
    screen.terminalCursorKnown = false;
    moveTerminalCursor(screen, at(0, bottom));
    screen.output.append(static_cast<size_t>(n), '\n');
    screen.output += "\x1b[r";
    screen.terminalCursorKnown = false;
    shiftShownUp(screen, top, bottom, n);
}

// Before the screen is cleared, the rows of text it shows scroll up into the terminal's
// scroll-back. What an untouched terminal shows is not known, but the user's text ends at its
// cursor: as many line feeds as the grid has rows, sent from there, scroll just the rows down to
// the cursor's off the screen.
void keepClearedText(TerminalScreen& screen) {
    int lastText = screen.height - 1;
    while (lastText >= 0 && rowsAreBlank(screen.shown, screen, lastText, lastText)) --lastText;
    if (lastText < 0 || !rowsAreBlank(screen.wanted, screen, 0, lastText)) return;
    if (!screen.untouched) {
        lineFeedsOnBottomRow(screen, lastText + 1);
        return;
    }
    screen.untouched = false;
    screen.output += '\r';
    screen.output.append(static_cast<size_t>(screen.height), '\n');
    noteScrollBack(screen, screen.height);
    screen.terminalCursor = at(0, screen.height - 1);
    screen.terminalCursorKnown = false;
}

// The last row a fill of `count` cells (at least one) from `at` reaches, within the grid.
int lastRowFilled(const TerminalScreen& screen, uint32_t count, Coord at) {
    const uint64_t cells = static_cast<uint64_t>(at.x) + count - 1;
    const uint64_t last = static_cast<uint64_t>(at.y) + cells / static_cast<uint64_t>(screen.width);
    return static_cast<int>(std::min(last, static_cast<uint64_t>(screen.height - 1)));
}

// Text written since the last drawing on rows about to be blanked is drawn first: blanking a
// whole screen is how it is cleared, and how the screen writer scrolls by all its rows or more at
// once, and either way the text goes up into the terminal's scroll-back (keepClearedText), which
// it can only do once the terminal has shown it.
void drawTextToBeBlanked(TerminalScreen& screen, int first, int last) {
    for (int y = first; y <= last; ++y) {
        if (gridRow(screen, y).changed && !gridRow(screen, y).blank) return drawCells(screen);
    }
}

// Moves the wanted cells of `source` so that its top-left lands on `destination`; the source
// cells the destination does not cover become `fill`. Whole rows keep their hidden ends.
void moveWantedCells(TerminalScreen& screen, Rect source, Coord destination, int16_t fill) {
    const bool wholeRows = source.left == 0 && source.right == screen.width - 1 && destination.x == 0;
    const int right = wholeRows ? screen.stride - 1 : source.right;
    const int columns = right - source.left + 1;
    Cells before;
    before.reserve(static_cast<size_t>(columns) * static_cast<size_t>(source.bottom - source.top + 1));
    for (int y = source.top; y <= source.bottom; ++y) {
        const auto row = rowStart(screen.wanted, screen, y);
        before.insert(before.end(), row + source.left, row + right + 1);
        std::fill(row + source.left, row + right + 1, fill);
    }
    for (int y = source.top; y <= source.bottom; ++y) {
        const int toY = destination.y + y - source.top;
        if (toY < 0 || toY >= screen.height) continue;
        for (int x = source.left; x <= right; ++x) {
            const int toX = destination.x + x - source.left;
            if (toX < 0 || toX > (wholeRows ? right : screen.width - 1)) continue;
            screen.wanted[cellIndex(screen, toX, toY)] =
                before[static_cast<size_t>(y - source.top) * static_cast<size_t>(columns) +
                       static_cast<size_t>(x - source.left)];
        }
    }
    const int toTop = destination.y;
    const int toBottom = destination.y + source.bottom - source.top;
    wantedRowsChanged(screen, std::min<int>(source.top, toTop), std::max<int>(source.bottom, toBottom));
}

}  // namespace

void takeTerminalSize(TerminalScreen& screen, int columns, int rows) {
    if (columns == screen.terminalColumns && rows == screen.terminalRows) return;
    // A first size under 2x2 is no console at all; later the grid stays a console.
    const int least = screen.width == 0 ? 1 : MIN_SIDE;
    const int width = std::clamp(columns, least, MAX_GRID_COLUMNS);
    const int height = std::clamp(rows, least, MAX_GRID_ROWS);
    screen.terminalColumns = columns;
    screen.terminalRows = rows;
    screen.tooSmall = columns < width || rows < height;
    screen.rowOffset = std::max(rows - height, 0);
    if (width == screen.width && height == screen.height) {
        forgetTerminalContent(screen);
    } else {
        resizeTerminalScreen(screen, width, height);
    }
}

void resizeTerminalScreen(TerminalScreen& screen, int width, int height) {
    if (screen.width == 0) {
        // Before the first size the terminal's content is left alone until the program writes.
        screen.width = screen.stride = width;
        screen.height = height;
        screen.wanted.assign(static_cast<size_t>(width) * static_cast<size_t>(height), UNKNOWN_CELL);
        screen.shown = screen.wanted;
        screen.rows.assign(static_cast<size_t>(height), GridRow{});
        return;
    }
    int top = 0;  // the old row that becomes the top row
    int pulled = 0;
    if (height < screen.height) {
        const int cursorRow = screen.untouched ? screen.cursor.y : screen.terminalCursor.y;
        top = std::max(0, cursorRow + 1 - height);
        noteScrollBack(screen, top);
    } else {
        pulled = std::min(height - screen.height, screen.scrollBackRows);
        screen.scrollBackRows -= pulled;
    }
    const int stride = std::max(screen.stride, width);
    Cells wanted(static_cast<size_t>(height) * static_cast<size_t>(stride), BLANK);
    for (int y = 0; y < height && top + y < screen.height; ++y) {
        const auto row = rowStart(screen.wanted, screen, top + y);
        std::copy(row, row + screen.stride, wanted.begin() + static_cast<std::ptrdiff_t>(y) * stride);
    }
    screen.wanted = std::move(wanted);
    screen.shown.assign(screen.wanted.size(), UNKNOWN_CELL);
    screen.width = width;
    screen.height = height;
    screen.stride = stride;
    screen.rows.assign(static_cast<size_t>(height), GridRow{});
    wantedRowsChanged(screen, 0, height - 1);
    const auto keep = [](int value, int size) { return static_cast<int16_t>(std::clamp(value, 0, size - 1)); };
    screen.cursor.y = keep(screen.cursor.y - top, height);
    screen.terminalCursor = {keep(screen.terminalCursor.x, width), keep(screen.terminalCursor.y - top, height)};
    screen.terminalCursorKnown = false;
    screen.changed = true;
    if (pulled > 0) lineFeedsOnBottomRow(screen, pulled);
}

void forgetTerminalContent(TerminalScreen& screen) {
    std::fill(screen.shown.begin(), screen.shown.end(), UNKNOWN_CELL);
    shownRowsChanged(screen, 0, screen.height - 1);
    screen.terminalCursorKnown = false;
    screen.terminalVisibilityKnown = false;
    screen.changed = true;
}

bool inside(const TerminalScreen& screen, Coord at) { return inside(screen, at.x, at.y); }

Coord consoleCursor(const TerminalScreen& screen) {
    return {std::min(screen.cursor.x, static_cast<int16_t>(screen.width - 1)), screen.cursor.y};
}

bool storeCells(TerminalScreen& screen, const Cell* cells, int count, Coord at) {
    if (count < 0 || !inside(screen, at) || at.x + count > screen.width) return false;
    const size_t start = cellIndex(screen, at.x, at.y);
    for (int i = 0; i < count; ++i) screen.wanted[start + static_cast<size_t>(i)] = cells[i].ch;
    wantedRowsChanged(screen, at.y, at.y);
    screen.changed = true;
    return true;
}

bool fillCells(TerminalScreen& screen, uint8_t ch, uint32_t count, Coord at) {
    if (!inside(screen, at)) return false;
    if (ch == BLANK && count > 0) drawTextToBeBlanked(screen, at.y, lastRowFilled(screen, count, at));
    uint32_t left = count;
    int y = at.y;
    for (int x = at.x; left > 0 && y < screen.height; x = 0, ++y) {
        const auto n = std::min(left, static_cast<uint32_t>(screen.width - x));
        const auto row = rowStart(screen.wanted, screen, y);
        std::fill(row + x, row + x + static_cast<int>(n), ch);
        if (ch == BLANK && x + static_cast<int>(n) == screen.width) endRow(screen, y);
        left -= n;
    }
    wantedRowsChanged(screen, at.y, y - 1);
    screen.changed = true;
    if (ch == BLANK && at.y == 0) keepClearedText(screen);
    return true;
}

bool scrollCells(TerminalScreen& screen, Rect source, Coord destination, uint8_t fill) {
    source.left = std::max<int16_t>(source.left, 0);
    source.top = std::max<int16_t>(source.top, 0);
    source.right = std::min(source.right, static_cast<int16_t>(screen.width - 1));
    source.bottom = std::min(source.bottom, static_cast<int16_t>(screen.height - 1));
    if (source.left > source.right || source.top > source.bottom) return false;
    // Whole rows moving up are the terminal's own scroll; any other move is drawn as cells.
    const bool rowsUp = source.left == 0 && source.right == screen.width - 1 && destination.x == 0 &&
                        destination.y >= 0 && destination.y < source.top;
    if (rowsUp) scrollTerminalRows(screen, destination.y, source.bottom, source.top - destination.y);
    moveWantedCells(screen, source, destination, fill);
    screen.changed = true;
    return true;
}

bool windowFits(const TerminalScreen& screen, Rect window) {
    return window.left == 0 && window.top == 0 && window.right == screen.width - 1 &&
           window.bottom == screen.height - 1;
}

bool moveCursor(TerminalScreen& screen, Coord at) {
    if (!inside(screen, at)) return false;
    screen.cursor = at;
    screen.changed = true;
    return true;
}

void showCursor(TerminalScreen& screen, const CursorInfo& info) {
    screen.cursorInfo = info;
    screen.changed = true;
}

int rowBelowText(const TerminalScreen& screen) {
    const int belowCursor = screen.cursor.x > 0 ? screen.cursor.y + 1 : screen.cursor.y;
    int below = screen.height;
    while (below > belowCursor && gridRow(screen, below - 1).blank) --below;
    return below + screen.rowOffset;
}

void drawTerminalScreen(TerminalScreen& screen) {
    if (screen.changed && !screen.tooSmall) {
        screen.changed = false;
        drawCells(screen);
        moveTerminalCursor(screen, consoleCursor(screen));
        showTerminalCursor(screen);
    }
    // Until the next drawing the program waits, and another program may change the modes.
    screen.lineFeedModeKnown = false;
}

}  // namespace platform

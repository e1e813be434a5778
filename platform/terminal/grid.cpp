// The grid of wanted cells: the console operations on it, and its dirty rows.
#include "platform/terminal/grid.h"

#include <algorithm>
#include <utility>

namespace platform {
namespace {

// Rows lie `stride` cells apart, so the cells from `width` to `stride` of each row are its hidden
// end, kept for a wider window.
Cells::iterator rowStart(Grid& grid, int y) {
    return grid.wanted.begin() + static_cast<std::ptrdiff_t>(cellIndex(grid, 0, y));
}

GridRow& gridRow(Grid& grid, int y) { return grid.rows[static_cast<size_t>(y)]; }

// The wanted cells of rows first to last (as far as the grid has them) changed: the rows are
// dirty, and whether each is blank is known again.
void wantedRowsChanged(Grid& grid, int first, int last) {
    // Clamped to the grid, so callers may pass rows off it; an empty range, as a fill of zero
    // cells gives (at.y to at.y - 1), marks nothing dirty but still sets `changed`.
    for (int y = std::max(first, 0); y <= std::min(last, grid.height - 1); ++y) {
        // Blankness looks at the visible width only: text in a hidden end does not keep a row from
        // being blank.
        gridRow(grid, y) = {true, rowsAreBlank(grid.wanted, grid, y, y)};
    }
    grid.changed = true;
}

// Blanks row y's hidden end, so a later wider window shows blanks there instead of old text.
void endRow(Grid& grid, int y) {
    const auto row = rowStart(grid, y);
    std::fill(row + grid.width, row + grid.stride, BLANK_CELL);
}

// Needs size of at least 1.
int16_t keptInside(int value, int size) { return static_cast<int16_t>(std::clamp(value, 0, size - 1)); }

}  // namespace

bool inside(const Grid& grid, Coord at) { return at.x >= 0 && at.y >= 0 && at.x < grid.width && at.y < grid.height; }

bool rowsAreBlank(const Cells& cells, const Grid& grid, int first, int last) {
    for (int y = first; y <= last; ++y) {
        const auto row = cells.begin() + static_cast<std::ptrdiff_t>(cellIndex(grid, 0, y));
        if (!std::all_of(row, row + grid.width, [](int16_t cell) { return cell == BLANK_CELL; })) return false;
    }
    return true;
}

Coord consoleCursor(const Grid& grid) {
    // Only the result is clamped: with width 80 a cursor at column 100 shows at 79, and its stored
    // column 100 returns when the window widens.
    return {std::min(grid.cursor.x, static_cast<int16_t>(grid.width - 1)), grid.cursor.y};
}

void resizeGrid(Grid& grid, int width, int height, int top) {
    // Width 0 means never sized; unknown cells are not drawn, leaving the terminal's text until
    // the program writes.
    if (grid.width == 0) {
        grid.width = grid.stride = width;
        grid.height = height;
        grid.wanted.assign(static_cast<size_t>(width) * static_cast<size_t>(height), UNKNOWN_CELL);
        grid.rows.assign(static_cast<size_t>(height), GridRow{});
        return;
    }
    // The stride never shrinks: with stride 120, width 80 keeps 40 hidden cells a row; width 150
    // makes stride 150, the new columns blank.
    const int stride = std::max(grid.stride, width);
    Cells wanted(static_cast<size_t>(height) * static_cast<size_t>(stride), BLANK_CELL);
    // Old row top + y becomes row y; the old stride fits within the new one, and rows past the old
    // bottom stay blank.
    for (int y = 0; y < height && top + y < grid.height; ++y) {
        const auto row = rowStart(grid, top + y);
        std::copy(row, row + grid.stride, wanted.begin() + static_cast<std::ptrdiff_t>(y) * stride);
    }
    grid.wanted = std::move(wanted);
    grid.width = width;
    grid.height = height;
    grid.stride = stride;
    grid.rows.assign(static_cast<size_t>(height), GridRow{});
    wantedRowsChanged(grid, 0, height - 1);
    // The cursor row follows its text, e.g. top 3 takes row 10 to 7, clamped into the grid; its
    // column is kept.
    grid.cursor.y = keptInside(grid.cursor.y - top, height);
}

bool storeCells(Grid& grid, const Cell* cells, int count, Coord at) {
    // Nothing is stored when the run would pass the visible width: unlike fillCells, it never
    // wraps.
    if (count < 0 || !inside(grid, at) || at.x + count > grid.width) return false;
    const size_t start = cellIndex(grid, at.x, at.y);
    for (int i = 0; i < count; ++i) grid.wanted[start + static_cast<size_t>(i)] = cells[i].ch;
    wantedRowsChanged(grid, at.y, at.y);
    return true;
}

void fillCells(Grid& grid, uint8_t ch, uint32_t count, Coord at) {
    uint32_t left = count;
    int y = at.y;
    // Width 80, at (70,2), count 25: row 2 takes 10 cells, row 3 takes 15, y ends at 4; cells past
    // the bottom row are dropped.
    for (int x = at.x; left > 0 && y < grid.height; x = 0, ++y) {
        const auto n = std::min(left, static_cast<uint32_t>(grid.width - x));
        const auto row = rowStart(grid, y);
        std::fill(row + x, row + x + static_cast<int>(n), ch);
        if (ch == BLANK_CELL && x + static_cast<int>(n) == grid.width) endRow(grid, y);
        left -= n;
    }
    wantedRowsChanged(grid, at.y, y - 1);
}

int lastRowFilled(const Grid& grid, uint32_t count, Coord at) {
    // In 64 bits so a count near 2^32 cannot overflow; the example above gives 94 / 80 = 1 row
    // down, so row 3.
    const uint64_t cells = static_cast<uint64_t>(at.x) + count - 1;
    const uint64_t last = static_cast<uint64_t>(at.y) + cells / static_cast<uint64_t>(grid.width);
    return static_cast<int>(std::min(last, static_cast<uint64_t>(grid.height - 1)));
}

void moveCells(Grid& grid, Rect source, Coord destination, int16_t fill) {
    // Only whole rows landing at column 0 carry their hidden ends, out to `stride`.
    const bool wholeRows = source.left == 0 && source.right == grid.width - 1 && destination.x == 0;
    const int right = wholeRows ? grid.stride - 1 : source.right;
    const int columns = right - source.left + 1;
    // The source is saved before anything is written, so an overlapping destination reads the old
    // cells; destination cells then overwrite the fill.
    Cells before;
    before.reserve(static_cast<size_t>(columns) * static_cast<size_t>(source.bottom - source.top + 1));
    for (int y = source.top; y <= source.bottom; ++y) {
        const auto row = rowStart(grid, y);
        before.insert(before.end(), row + source.left, row + right + 1);
        std::fill(row + source.left, row + right + 1, fill);
    }
    for (int y = source.top; y <= source.bottom; ++y) {
        const int toY = destination.y + y - source.top;
        if (toY < 0 || toY >= grid.height) continue;
        for (int x = source.left; x <= right; ++x) {
            const int toX = destination.x + x - source.left;
            // Cells landing off the grid are dropped.
            if (toX < 0 || toX > (wholeRows ? right : grid.width - 1)) continue;
            grid.wanted[cellIndex(grid, toX, toY)] =
                before[static_cast<size_t>(y - source.top) * static_cast<size_t>(columns) +
                       static_cast<size_t>(x - source.left)];
        }
    }
    const int toTop = destination.y;
    const int toBottom = destination.y + source.bottom - source.top;
    // Both spans and the rows between; off-grid rows are clamped away.
    wantedRowsChanged(grid, std::min<int>(source.top, toTop), std::max<int>(source.bottom, toBottom));
}

bool moveCursor(Grid& grid, Coord at) {
    if (!inside(grid, at)) return false;
    grid.cursor = at;
    grid.changed = true;
    return true;
}

void showCursor(Grid& grid, const CursorInfo& info) {
    grid.cursorInfo = info;
    grid.changed = true;
}

void markRowsDirty(Grid& grid, int first, int last) {
    // No clamping here: first and last must lie within the grid.
    for (int y = first; y <= last; ++y) gridRow(grid, y).dirty = true;
    grid.changed = true;
}

void cleanRows(Grid& grid) {
    // Only `dirty` is cleared; `blank` describes the wanted cells and stays true.
    for (GridRow& row : grid.rows) row.dirty = false;
}

// Each change is reported to one look only.
bool takeChange(Grid& grid) { return std::exchange(grid.changed, false); }

}  // namespace platform

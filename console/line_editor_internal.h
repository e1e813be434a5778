// The line editor's edit in progress and its steps, for its tests. The program reads typed lines
// through line_editor.h.
#pragma once

#include <cstdint>
#include <limits>

#include "console/text.h"

// No byte of the text changed since it was last shown.
constexpr int64_t NOTHING_CHANGED = std::numeric_limits<int64_t>::max();

// One edit in progress. Keys change the text and the edit point at once; what the screen shows
// catches up once for all the keys that were waiting: it shows the text as it was up to
// `shownLength`, with the cursor on the cell (1-based column x, row y) of `shownPos`, a cell that
// may lie above the screen. The width is the screen's and the height the row where it scrolls,
// the text view's last one.
struct LineEdit {
    Text text;
    int64_t editPos = 0;
    int64_t shownPos = 0;
    int64_t shownLength = 0;
    int64_t changedFrom = NOTHING_CHANGED;  // the first byte whose cell may show something else
    int width = 80;
    int height = 25;
    int x = 1;
    int y = 1;
    int cursorRow = 1;  // the console cursor's row as the last drawing left it
    // Without a console: what stands before the text on its line, and whether the output is a
    // terminal, which can go back to the line's start and show it again.
    Text lead;
    bool plainTerminal = false;
};

// A line typed in the editor, without a prompt of its own; `lead` is what was printed before the
// text on its line.
Text editLine(const Text& lead = {});

// Moves the cursor d cells on in reading order (back for negative d) from x, y and updates them.
void moveCursorBy(LineEdit& edit, int64_t d);

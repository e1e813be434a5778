// The line editor: one answer line typed and edited at the console. Every key already waiting is
// taken before anything is drawn, and the screen then catches up once: from the first byte that
// changed to the end of the text, and only the part of it that is on the screen, with the cursor
// hidden meanwhile. So a paste costs about the same wherever it goes in a long answer.
//
// Outline, read bottom-up. readConsoleLine prints the prompt and runs editLine, which waits for
// a key, takes it and every key waiting after it (takeKeys) through EDIT_KEYS, which change only
// the text and the edit point, and then shows the edit (showEdit): on a console by drawing what
// changed (drawOnScreen, redraw) and moving the cursor with moveCursorBy; without one as a stream
// (echoPlain). At the top, the screen arithmetic they share: the cell d cells on (cellAfter) and
// where a redraw that scrolled the screen ends.
#include "console/line_editor.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <utility>

#include "console/console_setup.h"
#include "console/key_tables.h"
#include "console/keys.h"
#include "console/line_editor_internal.h"
#include "console/print.h"
#include "console/screen.h"
#include "platform/platform.h"

namespace {

struct ScreenCell {
    int column;
    int row;
};

int64_t textLength(const LineEdit& e) { return std::ssize(e.text); }

void writeToScreen(const char* bytes, int64_t count) {
    consoleWrite(reinterpret_cast<const uint8_t*>(bytes), static_cast<uint32_t>(count), 0);
}

void writeToScreen(const Text& bytes) { writeToScreen(bytes.data(), std::ssize(bytes)); }

void hideCursor() { placeCursor(0, 0, 0); }

// The cell d cells on from x, y in reading order. Floor division keeps the column in 1 to W
// when the offset is negative: from column 1, one cell back is column W of the row above.
ScreenCell cellAfter(const LineEdit& e, int64_t d) {
    const int64_t i = int64_t{e.y - 1} * e.width + (e.x - 1) + d;
    int64_t row = i / e.width;
    if (i % e.width < 0) --row;
    return {static_cast<int>(i - row * e.width) + 1, static_cast<int>(row) + 1};
}

// A redraw of `count` cells from x, y that ends no later than just past the bottom-right cell
// has not scrolled the screen.
bool redrawStaysOnScreen(const LineEdit& e, int64_t count) {
    const ScreenCell after = cellAfter(e, count);
    return after.row <= e.height || (after.row == e.height + 1 && after.column == 1);
}

// After a redraw of `count` cells that scrolled the screen, the text ends on the bottom row in
// the column it would have had anyway; one that filled the bottom-right cell ends just past it,
// where the cursor cannot show (the line feed is still owed).
void endAfterScroll(LineEdit& e, int64_t count) {
    const ScreenCell after = cellAfter(e, count);
    e.x = after.column;
    e.y = after.column == 1 ? e.height + 1 : e.height;
}

// --- showing the edit ---

// The text's byte on the screen's top-left cell; negative while the text starts further on.
int64_t firstOnScreen(const LineEdit& e) { return e.shownPos - (int64_t{e.y - 1} * e.width + (e.x - 1)); }

// Draws the cells of bytes `from` up to `to` from the cell of `from`: the text, then blanks where
// a longer text stood. The cursor then shows the edit point.
void redraw(LineEdit& e, int64_t from, int64_t to) {
    hideCursor();
    moveCursorBy(e, from - e.shownPos);
    Text cells = from < textLength(e) ? e.text.substr(static_cast<size_t>(from)) : Text();
    cells.resize(static_cast<size_t>(to - from), ' ');
    writeToScreen(cells);
    if (redrawStaysOnScreen(e, to - from)) {
        moveCursorBy(e, e.editPos - from);
    } else {
        // The write scrolled the screen: go back from the end of the cells instead.
        endAfterScroll(e, to - from);
        moveCursorBy(e, e.editPos - to);
    }
}

// A text that now ends above the screen (a long answer cleared, or cut down from its start) would
// show nothing of itself, nor of what is typed next: it starts again at the screen's top-left
// cell, over the cells that showed the text before.
void bringTextBack(LineEdit& e) {
    if (cellAfter(e, textLength(e) - e.shownPos).row >= 1) return;
    const int64_t stillShown = std::max<int64_t>(e.shownLength - firstOnScreen(e), 0);
    placeCursor(1, 1, -1);
    e.x = 1;
    e.y = 1;
    e.shownPos = 0;
    e.shownLength = stillShown;
    e.changedFrom = 0;
}

// Of the bytes whose cells changed, those above the screen cannot be drawn.
void drawOnScreen(LineEdit& e) {
    bringTextBack(e);
    const int64_t from = std::max(e.changedFrom, firstOnScreen(e));
    const int64_t to = std::max(e.shownLength, textLength(e));
    if (from < to) {
        redraw(e, from, to);
    } else {
        moveCursorBy(e, e.editPos - e.shownPos);
    }
    e.cursorRow = cursorRow();
}

// Without a console the edit goes out as a stream. Typed at the end of the line, it is the typed
// bytes. Otherwise a file or a pipe gets the changed end of the text, and blanks where a longer
// text stood; a terminal shows the edit as one line can: back to the line's start (a carriage
// return) and the whole line again, those blanks included, then back to the edit point the same
// way.
void echoPlain(const LineEdit& e) {
    if (e.changedFrom == NOTHING_CHANGED && e.editPos == e.shownPos) return;
    const int64_t length = textLength(e);
    const auto blanks = static_cast<size_t>(std::max<int64_t>(e.shownLength - length, 0));
    const bool typedAtEnd = e.shownPos == e.shownLength && e.changedFrom >= e.shownLength && e.editPos == length;
    if (!e.plainTerminal || typedAtEnd) {
        Text tail = e.text.substr(static_cast<size_t>(std::min(e.changedFrom, length)));
        writeToScreen(tail.append(blanks, ' '));
        return;
    }
    const Text lineStart = "\r" + e.lead;
    Text line = lineStart + e.text + Text(blanks, ' ');
    if (blanks > 0 || e.editPos < length) line += lineStart + e.text.substr(0, static_cast<size_t>(e.editPos));
    writeToScreen(line);
}

void showEdit(LineEdit& e) {
    if (onConsole()) {
        drawOnScreen(e);
    } else {
        echoPlain(e);
    }
    e.shownPos = e.editPos;
    e.shownLength = textLength(e);
    e.changedFrom = NOTHING_CHANGED;
}

// The window may have changed since the last drawing. A change of height moves the text with
// the cursor (a shrink pushes the top rows into the scroll-back) and may move the view's last
// row; text drawn at another width no longer lies where the width puts it, so from then on the
// cursor is taken to show the edit point.
void followWindow(LineEdit& e) {
    if (!onConsole()) return;
    const int row = cursorRow();
    const int width = screenSize().width;
    if (width != e.width) {
        e.width = width;
        e.x = cursorColumn();
        e.y = row;
    } else {
        e.y += row - e.cursorRow;
    }
    e.cursorRow = row;
    e.height = lastViewRow();
}

// --- the keys, on the text and the edit point ---

void noteChange(LineEdit& e, int64_t at) { e.changedFrom = std::min(e.changedFrom, at); }

// Puts the bytes in before the edit point, which then follows them.
void insertBytes(LineEdit& e, const Text& bytes) {
    if (bytes.empty()) return;
    e.text.insert(e.text.begin() + e.editPos, bytes.begin(), bytes.end());
    noteChange(e, e.editPos);
    e.editPos += std::ssize(bytes);
}

void deleteBytes(LineEdit& e, int64_t count) {
    e.text.erase(static_cast<size_t>(e.editPos), static_cast<size_t>(count));
    noteChange(e, e.editPos);
}

void backspace(LineEdit& e) {
    if (e.editPos == 0) return;
    --e.editPos;
    deleteBytes(e, 1);
}

// The keys before a refused Delete show before its tone.
void deleteAtPoint(LineEdit& e) {
    if (e.editPos < textLength(e)) {
        deleteBytes(e, 1);
        return;
    }
    showEdit(e);
    platform::currentPlatform().beep(TONE_HZ, TONE_MS);
}

void left(LineEdit& e) {
    if (e.editPos > 0) --e.editPos;
}

void right(LineEdit& e) {
    if (e.editPos < textLength(e)) ++e.editPos;
}

void home(LineEdit& e) { e.editPos = 0; }

void end(LineEdit& e) { e.editPos = textLength(e); }

void up(LineEdit& e) {
    if (e.editPos >= e.width) e.editPos -= e.width;
}

void down(LineEdit& e) {
    if (e.editPos + e.width <= textLength(e)) e.editPos += e.width;
}

void blankText(LineEdit& e) {
    e.editPos = 0;
    deleteBytes(e, textLength(e));
}

// Tab stops are counted from the start of the text, not from the screen's left edge.
void tab(LineEdit& e) { insertBytes(e, Text(static_cast<size_t>(TAB_WIDTH - e.editPos % TAB_WIDTH), ' ')); }

struct EditKey {
    KeyCode code;
    void (*action)(LineEdit&);
};

// Enter and Ctrl+Enter end the edit; character keys are inserted; every other key is ignored.
constexpr auto EDIT_KEYS = std::to_array<EditKey>({
    {KEY_BACKSPACE, backspace},
    {KEY_TAB, tab},
    {KEY_ESC, blankText},
    {KEY_DELETE, deleteAtPoint},
    {KEY_LEFT, left},
    {KEY_RIGHT, right},
    {KEY_HOME, home},
    {KEY_END, end},
    {KEY_UP, up},
    {KEY_DOWN, down},
});

bool isCharacterKey(KeyCode code) { return code >= 32 && code <= 255; }

void actOnKey(LineEdit& e, KeyCode code) {
    for (const EditKey& key : EDIT_KEYS) {
        if (key.code == code) return key.action(e);
    }
}

// Acts on the key and on every key already waiting after it, up to the Enter that ends the edit
// (keys after it are the next line's). Characters typed one after another go in together, so
// that a paste into a long text moves the rest of it once, not once a key. True when the edit
// ended.
bool takeKeys(LineEdit& e, Text key) {
    Text typed;
    bool ended = false;
    for (;;) {
        const KeyCode code = keyCodeOf(key);
        if (isCharacterKey(code)) {
            typed += static_cast<char>(code);
        } else {
            insertBytes(e, typed);
            typed.clear();
            ended = code == KEY_ENTER || code == KEY_CTRL_ENTER;
            if (ended) break;
            actOnKey(e, code);
        }
        if (keyAvailable() == 0) break;
        key = pollKey();
    }
    insertBytes(e, typed);
    return ended;
}

LineEdit startEdit(const Text& lead) {
    LineEdit e;
    e.width = screenSize().width;
    e.height = lastViewRow();
    e.x = cursorColumn();
    e.y = cursorRow();
    e.cursorRow = e.y;
    e.lead = lead;
    uint32_t mode = 0;
    e.plainTerminal = platform::currentPlatform().getConsoleMode(platform::StdStream::Output, mode);
    return e;
}

// The cursor goes after the whole text, so that the line end follows it. A file or a pipe
// already has the text.
void finishEdit(LineEdit& e) {
    if (onConsole()) {
        moveCursorBy(e, textLength(e) - e.editPos);
    } else if (e.plainTerminal) {
        writeToScreen(e.text.substr(static_cast<size_t>(e.editPos)));
    }
}

}  // namespace

void moveCursorBy(LineEdit& e, int64_t d) {
    ScreenCell to = cellAfter(e, d);
    if (to.column == 1 && to.row == e.height + 1) {
        // Just past the last cell: placing the cursor cancels a deferred wrap, so the line end
        // scrolls exactly one row and leaves the cursor at column 1 of the bottom row.
        placeCursor(e.height, e.width, -1);
        writeToScreen(LINE_END.data(), std::ssize(LINE_END));
        to.row = e.height;
    } else {
        placeCursor(to.row, to.column, -1);
    }
    e.x = to.column;
    e.y = to.row;
}

Text editLine(const Text& lead) {
    // A wrap still owed after the bottom-right cell, by the prompt or by earlier output, is
    // carried out first, so the text starts on a fresh cell; placing the cursor would cancel it.
    consoleWrite(nullptr, 0, WRITE_EVEN_IF_EMPTY);
    LineEdit e = startEdit(lead);
    const int wasVisible = static_cast<int>((placeCursor(0, 0, -1) >> 16) & 1);
    placeCursor(0, 0, 1);
    bool ended = false;
    while (!ended) {
        const Text key = waitForKey();
        followWindow(e);
        ended = takeKeys(e, key);
        showEdit(e);
        placeCursor(0, 0, 1);
    }
    finishEdit(e);
    placeCursor(0, 0, wasVisible);
    return std::move(e.text);
}

Text readConsoleLine(const Text* prompt, int32_t addQuestionMark, int32_t addLineEnd) {
    Text lead;
    if (prompt != nullptr) {
        lead = *prompt + (addQuestionMark != 0 ? "? " : "");
        if (!prompt->empty()) printText(SCREEN, *prompt, 0);
        if (addQuestionMark != 0) printLiteral(SCREEN, "? ", 0);
    }
    Text text = editLine(lead);
    if (addLineEnd != 0) printLiteral(SCREEN, "", PRINT_NEWLINE);
    return text;
}

// The line editor on the in-memory console: editing keys, wrapping, scrolling and the cursor.
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "console/console_state.h"
#include "console/line_editor.h"
#include "console/line_editor_internal.h"
#include "console/print.h"
#include "console/screen.h"
#include "platform/keyboard_layout.h"
#include "tests/console_fixture.h"

namespace {

using platform::KeyEvent;
namespace vk = platform::vk;
namespace scan_code = platform::scan_code;

KeyEvent keyDown(uint16_t virtualKey, uint16_t scanCode, uint8_t character, uint32_t state) {
    KeyEvent event;
    event.virtualKey = virtualKey;
    event.scanCode = scanCode;
    event.character = character;
    event.controlState = state;
    return event;
}

KeyEvent arrowPadKey(uint16_t virtualKey, uint16_t scanCode) {
    return keyDown(virtualKey, scanCode, 0, platform::key_state::Enhanced);
}

KeyEvent functionKey(int number) { return keyDown(vk::F1 + number - 1, platform::functionKeyScanCode(number), 0, 0); }

// A control character as a key that has no extended code of its own.
KeyEvent controlChar(uint8_t ch) { return keyDown(0, 0, ch, 0); }

const KeyEvent LEFT = arrowPadKey(vk::Left, scan_code::Left);
const KeyEvent RIGHT = arrowPadKey(vk::Right, scan_code::Right);
const KeyEvent UP = arrowPadKey(vk::Up, scan_code::Up);
const KeyEvent DOWN = arrowPadKey(vk::Down, scan_code::Down);
const KeyEvent HOME = arrowPadKey(vk::Home, scan_code::Home);
const KeyEvent END = arrowPadKey(vk::End, scan_code::End);
const KeyEvent DEL = arrowPadKey(vk::Delete, scan_code::Delete);
const KeyEvent INSERT = arrowPadKey(vk::Insert, scan_code::Insert);
const KeyEvent PAGE_UP = arrowPadKey(vk::PageUp, scan_code::PageUp);
const KeyEvent PAGE_DOWN = arrowPadKey(vk::PageDown, scan_code::PageDown);
const KeyEvent ALT_F4 = keyDown(vk::F1 + 3, platform::functionKeyScanCode(4), 0, platform::key_state::LeftAlt);
const KeyEvent CTRL_ENTER = keyDown(vk::Return, 28, 10, platform::key_state::LeftCtrl);
const KeyEvent CHAR_255 = keyDown(0, 0, 255, 0);
const std::string BACKSPACE = "\b";
const std::string TAB = "\t";
const std::string ESC = "\x1b";

// Text typed as key-down and key-up events, or one key event.
using Key = std::variant<std::string, KeyEvent>;

struct Screen {
    int width;
    int height;
};

std::string padded(const std::string& text, int width) {
    return text + std::string(static_cast<size_t>(width) - text.size(), ' ');
}

class LineEditorTest : public ConsoleFixture<> {
protected:
    void useScreen(Screen size) { openConsole(size.width, size.height, size.height); }

    void type(const std::vector<Key>& keys) {
        for (const Key& key : keys) {
            if (const auto* text = std::get_if<std::string>(&key)) {
                console.typeText(*text);
            } else {
                console.typeKey(std::get<KeyEvent>(key));
            }
        }
    }

    // Reads one answer line after "? ", as the quiz does.
    static Text readAnswer() {
        const Text prompt;
        return readConsoleLine(&prompt, -1, -1);
    }

    // Reads one answer line after "? ". Once the scripted keys are used up, the screen and the
    // cursor are noted as they stand during the edit, and Enter is pressed.
    Text answer(const std::vector<Key>& keys) {
        type(keys);
        console.onIdle = [this] {
            duringEdit = console.cursor();
            screenDuringEdit = console.windowText();
            console.typeText("\r");
        };
        return readAnswer();
    }

    // Column and row, 1-based, of the cursor while the user was still typing.
    std::pair<int, int> editCursor() const { return {duringEdit.x + 1, duringEdit.y + 1}; }

    std::string row(int screenRow) const { return console.rowText(screenRow - 1); }

    platform::Coord duringEdit;
    std::string screenDuringEdit;
};

// Each editing key on a one-row answer: the text handed over, what the row shows, where the
// cursor stands before Enter and the tones sounded for keys refused.
TEST_F(LineEditorTest, EditingKeysOnOneRow) {
    struct Case {
        const char* name;
        std::vector<Key> keys;
        Text text;
        int cursorColumn;
        size_t tones = 0;
    };
    const Case cases[] = {
        {"typing", {"Lima"}, "Lima", 7},
        {"backspace", {"Limx", BACKSPACE, "a"}, "Lima", 7},
        {"home then type", {"ima", HOME, "L"}, "Lima", 4},
        {"insert in the middle", {"Lma", LEFT, LEFT, "i"}, "Lima", 5},
        {"right", {"Lma", HOME, RIGHT, "i"}, "Lima", 5},
        {"delete", {"XLima", HOME, DEL}, "Lima", 3},
        {"backspace in the middle", {"Lixma", LEFT, LEFT, BACKSPACE}, "Lima", 5},
        {"end", {"Lima", HOME, END, "s"}, "Limas", 8},
        {"esc blanks a 10-byte text", {"0123456789", ESC}, "", 3},
        {"esc from the middle", {"0123456789", LEFT, LEFT, ESC, "Quito"}, "Quito", 8},
        {"esc on nothing", {ESC}, "", 3},
        {"tab at 0", {TAB}, "        ", 11},
        {"tab at 3", {"abc", TAB}, "abc     ", 11},
        {"tab stops from the text start", {"x", TAB, "y", TAB}, "x       y       ", 19},
        {"tab in the middle", {"abcd", HOME, TAB}, "        abcd", 11},
        {"byte 255", {"Lim", CHAR_255}, "Lim\xff", 7},
        {"backspace at the start", {BACKSPACE, "ab", HOME, BACKSPACE}, "ab", 3},
        {"left at the start", {LEFT, "ab", HOME, LEFT}, "ab", 3},
        {"right at the end", {RIGHT, "ab", RIGHT}, "ab", 5},
        {"up below one row", {"abc", UP}, "abc", 6},
        {"down with less than a row after", {"abc", HOME, DOWN}, "abc", 3},
        {"delete at the end beeps and changes nothing", {"Lima", DEL, HOME, END, DEL}, "Lima", 7, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useScreen({80, 25});
        EXPECT_EQ(answer(c.keys), c.text);
        EXPECT_EQ(row(1), padded("? " + c.text, 80));
        EXPECT_EQ(editCursor(), std::make_pair(c.cursorColumn, 1));
        EXPECT_EQ(console.beeps, (std::vector<std::pair<uint32_t, uint32_t>>(c.tones, {1000, 250})));
    }
}

TEST_F(LineEditorTest, KeysOutsideTheTableDoNothing) {
    std::vector<Key> keys = {"Li", INSERT, PAGE_UP, PAGE_DOWN, ALT_F4};
    for (int number = 1; number <= 12; ++number) keys.emplace_back(functionKey(number));
    for (uint8_t ch : {1, 7, 11, 12, 14, 26, 28, 31}) keys.emplace_back(controlChar(ch));
    keys.emplace_back("ma");
    EXPECT_EQ(answer(keys), "Lima");
    EXPECT_EQ(row(1), padded("? Lima", 80));
    EXPECT_EQ(editCursor(), std::make_pair(7, 1));
    EXPECT_TRUE(console.beeps.empty());
}

TEST_F(LineEditorTest, EnterAndCtrlEnterEndTheLineWithoutBeingStored) {
    for (const Key& enter : {Key{"\r"}, Key{CTRL_ENTER}}) {
        useScreen({80, 25});
        type({"Lima", enter, "Quito"});
        EXPECT_EQ(readAnswer(), "Lima");
        EXPECT_EQ(row(1), padded("? Lima", 80));
        EXPECT_EQ(console.cursor().y, 1);
        EXPECT_EQ(console.cursor().x, 0);
    }
}

// A text of 16 bytes on a screen 10 wide: "? abcdefgh" on row 1, "ijklmnop" on row 2.
TEST_F(LineEditorTest, EditingAcrossTheWrap) {
    struct Case {
        const char* name;
        std::vector<Key> keys;
        Text text;
        std::string row1;
        std::string row2;
        std::pair<int, int> cursor;
    };
    const std::string typed = "abcdefghijklmnop";
    const Case cases[] = {
        {"typed", {typed}, typed, "? abcdefgh", "ijklmnop  ", {9, 2}},
        {"up keeps the column", {typed, UP, "X"}, "abcdefXghijklmnop", "? abcdefXg", "hijklmnop ", {10, 1}},
        {"up refused on the first row", {typed, UP, UP}, typed, "? abcdefgh", "ijklmnop  ", {9, 1}},
        {"down keeps the column", {typed, HOME, DOWN, "X"}, "abcdefghijXklmnop", "? abcdefgh", "ijXklmnop ", {4, 2}},
        {"down refused near the end", {typed, HOME, DOWN, DOWN}, typed, "? abcdefgh", "ijklmnop  ", {3, 2}},
        {"up from W", {typed, HOME, DOWN, UP, "X"}, "X" + typed, "? Xabcdefg", "hijklmnop ", {4, 1}},
        {"up refused at W - 1",
         {typed, LEFT, LEFT, LEFT, LEFT, LEFT, LEFT, LEFT, UP},
         typed,
         "? abcdefgh",
         "ijklmnop  ",
         {2, 2}},
        {"down to the very end", {typed, UP, DOWN, "X"}, typed + "X", "? abcdefgh", "ijklmnopX ", {10, 2}},
        {"left from column 1 goes to column W above",
         {typed, HOME, RIGHT, RIGHT, RIGHT, RIGHT, RIGHT, RIGHT, RIGHT, RIGHT, LEFT},
         typed,
         "? abcdefgh",
         "ijklmnop  ",
         {10, 1}},
        {"backspace from column 1 pulls the next row up",
         {typed, HOME, RIGHT, RIGHT, RIGHT, RIGHT, RIGHT, RIGHT, RIGHT, RIGHT, BACKSPACE},
         "abcdefgijklmnop",
         "? abcdefgi",
         "jklmnop   ",
         {10, 1}},
        {"typing at the end of row 1 pushes into row 2",
         {"abcdefgh", LEFT, "X"},
         "abcdefgXh",
         "? abcdefgX",
         "h         ",
         {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useScreen({10, 6});
        EXPECT_EQ(answer(c.keys), c.text);
        EXPECT_EQ(row(1), c.row1);
        EXPECT_EQ(row(2), c.row2);
        EXPECT_EQ(editCursor(), c.cursor);
    }
}

// The answer line starts on the bottom row of a screen 10 wide and 3 high, under "one" and
// "two".
TEST_F(LineEditorTest, EditingOnTheBottomRow) {
    struct Case {
        const char* name;
        Screen screen;
        std::vector<Key> keys;
        Text text;
        std::vector<std::string> rows;
        std::pair<int, int> cursor;
    };
    const Case cases[] = {
        {"typing into the bottom-right cell scrolls at once",
         {10, 3},
         {"abcdefgh"},
         "abcdefgh",
         {"two       ", "? abcdefgh", "          "},
         {1, 3}},
        {"an insert that ends in the bottom-right cell does not scroll",
         {10, 3},
         {"abcdefg", HOME, "X"},
         "Xabcdefg",
         {"one       ", "two       ", "? Xabcdefg"},
         {4, 3}},
        {"an insert that grows past the last cell scrolls",
         {10, 3},
         {"abcdefg", HOME, "X", "Y"},
         "XYabcdefg",
         {"two       ", "? XYabcdef", "g         "},
         {5, 2}},
        {"a tab past the last cell leaves the cursor after its spaces",
         {12, 3},
         {"abcdefghi", TAB, "x"},
         "abcdefghi       x",
         {"two         ", "? abcdefghi ", "      x     "},
         {8, 3}},
        {"a tab wider than the rest of the screen that ends in the bottom-right cell scrolls at once",
         {6, 3},
         {"abcdefgh", TAB, "x"},
         "abcdefgh        x",
         {"efgh  ", "      ", "x     "},
         {2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useScreen(c.screen);
        printText(SCREEN, "one", PRINT_NEWLINE);
        printText(SCREEN, "two", PRINT_NEWLINE);
        EXPECT_EQ(answer(c.keys), c.text);
        EXPECT_EQ(screenDuringEdit, c.rows[0] + "\n" + c.rows[1] + "\n" + c.rows[2] + "\n");
        EXPECT_EQ(editCursor(), c.cursor);
    }
}

// A window grown taller than the text view since the view was fixed: the answer scrolls inside
// the view's rows as on a window of the view's height, and every key shows.
TEST_F(LineEditorTest, AWindowTallerThanTheViewScrollsTheAnswerInsideTheView) {
    openConsole(10, 12, 6);
    printText(SCREEN, "one", PRINT_NEWLINE);  // fixes the view at the window's 6 rows
    console.resizeWindow(12);
    const std::string typed = std::string(60, 'a') + "bcdefghij";
    EXPECT_EQ(answer({typed}), typed);
    const std::string full(10, 'a');
    const std::string blank(10, ' ');
    std::string expected;
    for (const std::string& row : {full, full, full, full, std::string("aabcdefghi"), padded("j", 10)}) {
        expected += row + "\n";
    }
    for (int row = 7; row <= 12; ++row) expected += blank + "\n";
    EXPECT_EQ(screenDuringEdit, expected);
    EXPECT_EQ(editCursor(), std::make_pair(2, 6));
}

// Whatever the edit point, the line end comes after the whole text: the next line starts on the
// row below its last one, an empty row when the text ends in the last column.
TEST_F(LineEditorTest, TheNextLineStartsBelowTheWholeAnswer) {
    struct Case {
        const char* name;
        std::vector<Key> keys;
        Text text;
        std::pair<int, int> cursor;  // where the edit point showed before Enter
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"a text ending in the last column",
         {"abcdefgh"},
         "abcdefgh",
         {1, 2},
         {"? abcdefgh", "          ", "Correct!  "}},
        {"Enter on the first of two rows",
         {"abcdefghijkl", HOME},
         "abcdefghijkl",
         {3, 1},
         {"? abcdefgh", "ijkl      ", "Correct!  "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useScreen({10, 6});
        EXPECT_EQ(answer(c.keys), c.text);
        EXPECT_EQ(editCursor(), c.cursor);
        printText(SCREEN, "Correct!", PRINT_NEWLINE);
        EXPECT_EQ((std::vector<std::string>{row(1), row(2), row(3)}), c.rows);
    }
}

// Far more text than the screen holds, typed in pieces: the text follows the key table even
// where the cursor cannot show the edit point above the top row.
TEST_F(LineEditorTest, HundredThousandBytesTypedInPieces) {
    const std::string piece(400, 'a');
    int pieces = 0;
    console.onIdle = [&] {
        if (pieces++ < 250) {
            console.typeText(piece);
            return;
        }
        type({HOME, "x", END, "y", LEFT, BACKSPACE, "\r"});
    };
    EXPECT_EQ(readAnswer(), "x" + std::string(99'999, 'a') + "y");
    // The end of the text stays in view, just above the line end.
    const std::string lastRow = row(24);
    EXPECT_EQ(lastRow.substr(lastRow.find_last_not_of(' ') - 1, 2), "ay");
    EXPECT_EQ(row(25), std::string(80, ' '));
}

// Moves in reading order on a screen 10 wide and 4 high whose top row reads "top".
TEST_F(LineEditorTest, MoveCursorByStepsInReadingOrder) {
    struct Case {
        const char* name;
        std::pair<int, int> from;
        int64_t d;
        std::pair<int, int> to;      // the new x, y
        std::pair<int, int> cursor;  // where the cursor shows
        bool scrolled;
    };
    const Case cases[] = {
        {"forward within the row", {3, 2}, 4, {7, 2}, {7, 2}, false},
        {"forward onto the next row", {8, 2}, 5, {3, 3}, {3, 3}, false},
        {"back from column 1", {1, 2}, -1, {10, 1}, {10, 1}, false},
        {"back a whole row", {4, 3}, -10, {4, 2}, {4, 2}, false},
        {"back above the screen", {5, 1}, -25, {10, -2}, {5, 1}, false},
        {"just past the last cell scrolls", {10, 4}, 1, {1, 4}, {1, 4}, true},
        {"further below the screen is refused", {5, 4}, 10, {5, 5}, {5, 4}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useScreen({10, 4});
        printText(SCREEN, "top", 0);
        LineEdit edit;
        edit.width = 10;
        edit.height = 4;
        edit.x = c.from.first;
        edit.y = c.from.second;
        placeCursor(edit.y, edit.x, -1);
        moveCursorBy(edit, c.d);
        EXPECT_EQ(std::make_pair(edit.x, edit.y), c.to);
        EXPECT_EQ(std::make_pair(console.cursor().x + 1, console.cursor().y + 1), c.cursor);
        EXPECT_EQ(row(1) == "top       ", !c.scrolled);
    }
}

// The cursor shows while the user types, is hidden while a change is drawn, and is as before
// once the line is read.
class WatchedConsole : public platform::MemoryConsole {
public:
    using MemoryConsole::MemoryConsole;
    bool writeCells(const platform::Cell* cells, int16_t count, platform::Coord at) override {
        if (cursorVisible()) ++visibleWrites;
        return MemoryConsole::writeCells(cells, count, at);
    }
    int visibleWrites = 0;
};

class CursorVisibilityTest : public ConsoleFixture<WatchedConsole> {};

TEST_F(CursorVisibilityTest, TheCursorShowsOnlyWhileWaitingForKeysAndIsThenAsBefore) {
    for (bool visibleBefore : {true, false}) {
        SCOPED_TRACE(visibleBefore);
        openConsole(80, 25, 25);
        console.setCursorInfo({25, visibleBefore});
        printText(SCREEN, "? ", 0);
        console.visibleWrites = 0;
        console.typeText("Lmx");
        console.typeKey(LEFT);
        console.typeText(
            "i\x1b"
            "Lima");
        bool visibleWhileTyping = false;
        console.onIdle = [&] {
            visibleWhileTyping = console.cursorVisible();
            console.typeText("\r");
        };
        EXPECT_EQ(editLine(), "Lima");
        EXPECT_TRUE(visibleWhileTyping);
        EXPECT_EQ(console.visibleWrites, 0);
        EXPECT_EQ(console.cursorVisible(), visibleBefore);
    }
}

// An answer longer than the screen, cleared or cut down until it ends above the screen, starts
// again at the screen's top-left cell, so that what is typed next shows.
TEST_F(LineEditorTest, ATextThatEndsAboveTheScreenStartsAgainAtItsTop) {
    struct Case {
        const char* name;
        std::vector<Key> keys;
        Text text;
    };
    const std::string typed(3000, 'a');
    std::vector<Key> cutDown{HOME};
    for (int i = 0; i < 2990; ++i) cutDown.emplace_back(DEL);
    cutDown.emplace_back("Lima");
    const Case cases[] = {
        {"cleared", {ESC, "Lima"}, "Lima"},
        {"cut down from its start", cutDown, "Lima" + std::string(10, 'a')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useScreen({80, 25});
        console.typeText(typed);
        int waits = 0;
        console.onIdle = [&] {
            if (++waits == 1) {
                type(c.keys);
            } else {
                duringEdit = console.cursor();
                screenDuringEdit = console.windowText();
                console.typeText("\r");
            }
        };
        EXPECT_EQ(readAnswer(), c.text);
        std::string window = padded(c.text, 80) + "\n";
        for (int row = 2; row <= 25; ++row) window += std::string(80, ' ') + "\n";
        EXPECT_EQ(screenDuringEdit, window);
        EXPECT_EQ(editCursor(), std::make_pair(5, 1));
    }
}

// The cells written, to tell how much a key or a paste redraws.
class CountingConsole : public platform::MemoryConsole {
public:
    using MemoryConsole::MemoryConsole;
    bool writeCells(const platform::Cell* cells, int16_t count, platform::Coord at) override {
        cellsWritten += count;
        return MemoryConsole::writeCells(cells, count, at);
    }
    int64_t cellsWritten = 0;
};

class RedrawTest : public ConsoleFixture<CountingConsole> {};

// Keys already waiting are all taken before anything is drawn, and only what is on the screen is
// drawn: a paste at the start of an answer longer than the screen costs about a screenful, not the
// rest of the answer again for each of its keys. The screen then shows the end of the new text.
TEST_F(RedrawTest, APasteAtTheStartOfALongAnswerIsDrawnOnceAndOnlyOnTheScreen) {
    const std::string typed(3000, 'a');
    const std::string pasted(500, 'X');
    console.typeText(typed);
    int waits = 0;
    int64_t pasteCells = 0;
    console.onIdle = [&] {
        if (++waits == 1) {
            console.cellsWritten = 0;
            console.typeKey(HOME);
            console.typeText(pasted);
            console.typeKey(END);
        } else {
            pasteCells = console.cellsWritten;
            console.typeText("\r");
        }
    };
    const Text prompt;
    EXPECT_EQ(readConsoleLine(&prompt, -1, 0), pasted + typed);
    EXPECT_LE(pasteCells, 80 * 25 + 500);
    const std::string cells = "? " + pasted + typed;  // 3502 cells: 43 full rows and 62 on the last
    std::string window;
    for (size_t row = 19; row < 44; ++row) window += padded(cells.substr(row * 80, 80), 80) + "\n";
    EXPECT_EQ(console.windowText(), window);
    EXPECT_EQ(console.cursor().x, 62);
    EXPECT_EQ(console.cursor().y, 24);
}

// What a terminal one row high shows of the bytes written to it: a carriage return goes back to
// the row's start, any other byte takes the next cell. The row without its blank end, and the
// cursor's column.
std::pair<std::string, size_t> oneRowShows(const std::string& bytes) {
    std::string row;
    size_t column = 0;
    for (const char byte : bytes) {
        if (byte == '\r') {
            column = 0;
            continue;
        }
        if (column == row.size()) row += ' ';
        row[column++] = byte;
    }
    return {row.substr(0, row.find_last_not_of(' ') + 1), column};
}

// Without a console the edit goes out as a stream, one wait for keys after another. A terminal
// (here one row high) shows the line as it stands, with the cursor on the edit point and, after
// Enter, after the text; a file or a pipe gets the changed ends and blanks.
class PlainEditTest : public ConsoleFixture<> {};

TEST_F(PlainEditTest, ATerminalShowsTheLineAsItStandsAStreamGetsTheChangedEnds) {
    struct Case {
        const char* name;
        std::vector<Key> batches;
        Text text;
        std::string pipe;  // what a file or a pipe gets after the prompt
    };
    const Case cases[] = {
        {"typing", {"Li", "ma"}, "Lima", "Lima"},
        {"backspace, then a letter", {"Lima", BACKSPACE, "x"}, "Limx", "Lima x"},
        {"a letter put in before the end", {"Lma", LEFT, LEFT, "i"}, "Lima", "Lmaima"},
        {"esc", {"Quito", ESC, "Lima"}, "Lima", "Quito     Lima"},
        {"delete from the start", {"xLima", HOME, DEL}, "Lima", "xLimaLima "},
    };
    for (const bool terminal : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (terminal ? ", on a terminal" : ", to a pipe"));
            openConsole(80, 1, 1);
            console.outputIsConsole = terminal;
            size_t next = 0;
            std::pair<std::string, size_t> duringEdit;
            console.onIdle = [&] {
                duringEdit = oneRowShows(console.output);
                if (next < c.batches.size()) {
                    const Key& key = c.batches[next++];
                    if (const auto* text = std::get_if<std::string>(&key)) {
                        console.typeText(*text);
                    } else {
                        console.typeKey(std::get<KeyEvent>(key));
                    }
                } else {
                    console.typeText("\r");
                }
            };
            const Text prompt;
            EXPECT_EQ(readConsoleLine(&prompt, -1, 0), c.text);
            if (terminal) {
                EXPECT_EQ(duringEdit.first, "? " + c.text);
                EXPECT_EQ(oneRowShows(console.output), std::make_pair("? " + c.text, c.text.size() + 2));
            } else {
                EXPECT_EQ(console.output, "? " + c.pipe);
            }
        }
    }
}

// The editor sleeps in the platform's key wait with no time limit: it returns when a key arrives.
TEST_F(LineEditorTest, WaitsForKeysWithoutTimeLimit) {
    int idle = 0;
    console.onIdle = [&] {
        if (++idle < 3) return;
        console.typeText(idle == 3 ? "Quito" : "\r");
    };
    EXPECT_EQ(readAnswer(), "Quito");
    EXPECT_EQ(console.waits, std::vector<int>(4, -1));
}

// Keys that never end the edit make the wait for them fail, instead of waiting for ever.
TEST_F(LineEditorTest, AnEditThatNeverEndsFailsInsteadOfHanging) {
    console.onIdle = [this] { console.typeText("a"); };
    EXPECT_THROW(readAnswer(), std::runtime_error);
    EXPECT_EQ(console.waits.size(), size_t{platform::MemoryConsole::IDLE_LIMIT + 1});
}

// The prompt, the "? " after it and the line end after the answer are each the caller's choice.
TEST_F(LineEditorTest, PromptQuestionMarkAndLineEndAreEachOptional) {
    struct Case {
        const char* name;
        std::optional<Text> prompt;
        int32_t questionMark;
        int32_t lineEnd;
        std::string firstRow;
        std::pair<int, int> cursorAfter;
    };
    const Case cases[] = {
        {"the quiz's call", Text(), -1, -1, "? ab", {1, 2}},
        {"a prompt", Text("Capital"), 1, 1, "Capital? ab", {1, 2}},
        {"a prompt without the mark", Text("Capital"), 0, 1, "Capitalab", {1, 2}},
        {"no prompt at all", std::nullopt, -1, -1, "ab", {1, 2}},
        {"no line end", Text(), -1, 0, "? ab", {5, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useScreen({80, 25});
        console.typeText("ab\r");
        EXPECT_EQ(readConsoleLine(c.prompt ? &*c.prompt : nullptr, c.questionMark, c.lineEnd), "ab");
        EXPECT_EQ(row(1), padded(c.firstRow, 80));
        EXPECT_EQ(std::make_pair(console.cursor().x + 1, console.cursor().y + 1), c.cursorAfter);
    }
}

// Output or a prompt that filled the bottom-right cell still owes its line feed: typing starts on
// a fresh row, not over that cell.
TEST_F(LineEditorTest, AnOwedLineFeedIsCarriedOutBeforeTyping) {
    struct Case {
        const char* name;
        Text output;  // written before the line is read, without a line end
        std::optional<Text> prompt;
        int32_t questionMark;
        std::string window;
    };
    const Case cases[] = {
        {"output and no prompt", "abcdefghij", std::nullopt, 0, "two       \nabcdefghij\nok        \n"},
        {"a prompt", "", Text("Capital "), 1, "two       \nCapital ? \nok        \n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useScreen({10, 3});
        printText(SCREEN, "one", PRINT_NEWLINE);
        printText(SCREEN, "two", PRINT_NEWLINE);
        printText(SCREEN, c.output, 0);
        console.typeText("ok\r");
        EXPECT_EQ(readConsoleLine(c.prompt ? &*c.prompt : nullptr, c.questionMark, 0), "ok");
        EXPECT_EQ(console.windowText(), c.window);
    }
}

}  // namespace

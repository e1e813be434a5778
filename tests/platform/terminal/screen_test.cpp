// The terminal screen's grid and the bytes it sends, checked against a small model of a VT100
// style terminal: what the model shows after each flush must be the grid, the cursor in its
// place, and nothing may reach it but the few sequences the model knows.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/terminal/glyphs.h"
#include "platform/terminal/screen.h"

namespace {

using platform::at;
using platform::Cell;
using platform::Coord;
using platform::Rect;
using platform::TerminalScreen;

// Cursor motion, erasing, deleting characters, a scroll region with line feeds that scroll,
// deferred wrap at the right edge and a scroll-back. Anything else it is sent is an error.
struct ModelTerminal {
    int width;
    int height;
    std::vector<std::u32string> rows;
    std::vector<std::u32string> scrollBack;
    int x = 0;
    int y = 0;
    bool wrapPending = false;
    bool cursorVisible = true;
    int regionTop = 0;
    int regionBottom;
    int bells = 0;
    std::vector<std::string> errors;

    ModelTerminal(int w, int h, char32_t content = U' ')
        : width(w),
          height(h),
          rows(static_cast<size_t>(h), std::u32string(static_cast<size_t>(w), content)),
          regionBottom(h - 1) {}

    std::u32string& row() { return rows[static_cast<size_t>(y)]; }

    // As tmux resizes: a shrink drops the rows below the cursor, then pushes the top rows into
    // the scroll-back; a growth pulls rows back from the scroll-back, then adds blank rows. What
    // rows hold beyond a narrower width is kept, as a terminal that rewraps its lines keeps it.
    void resize(int w, int h) {
        if (h < height) {
            rows.resize(static_cast<size_t>(height - std::min(height - h, height - 1 - y)));
            const auto pushed = static_cast<std::ptrdiff_t>(rows.size()) - h;
            scrollBack.insert(scrollBack.end(), rows.begin(), rows.begin() + pushed);
            rows.erase(rows.begin(), rows.begin() + pushed);
            y -= static_cast<int>(pushed);
        } else {
            const auto pulled = std::min<std::ptrdiff_t>(h - height, std::ssize(scrollBack));
            rows.insert(rows.begin(), scrollBack.end() - pulled, scrollBack.end());
            scrollBack.erase(scrollBack.end() - pulled, scrollBack.end());
            y += static_cast<int>(pulled);
        }
        rows.resize(static_cast<size_t>(h));
        for (std::u32string& r : rows) r.resize(std::max(r.size(), static_cast<size_t>(w)), U' ');
        width = w;
        height = h;
        x = std::min(x, w - 1);
        regionBottom = h - 1;
        wrapPending = false;
    }

    // The scroll-back and the screen, without blank rows.
    std::vector<std::u32string> text() const {
        std::vector<std::u32string> lines;
        for (const auto* part : {&scrollBack, &rows}) {
            for (const std::u32string& line : *part) {
                const size_t end = line.find_last_not_of(U' ');
                if (end != std::u32string::npos) lines.push_back(line.substr(0, end + 1));
            }
        }
        return lines;
    }

    void lineFeed() {
        wrapPending = false;
        if (y != regionBottom) {
            y = std::min(y + 1, height - 1);
            return;
        }
        if (regionTop == 0 && regionBottom == height - 1) scrollBack.push_back(rows[0]);
        rows.erase(rows.begin() + regionTop);
        rows.insert(rows.begin() + regionBottom, std::u32string(static_cast<size_t>(width), U' '));
    }

    void print(char32_t glyph) {
        if (wrapPending) {
            x = 0;
            lineFeed();
        }
        row()[static_cast<size_t>(x)] = glyph;
        if (x == width - 1) {
            wrapPending = true;
        } else {
            ++x;
        }
    }

    void control(const std::string& params, char final) {
        std::vector<int> n;
        size_t pos = params.empty() || params[0] != '?' ? 0 : 1;
        while (pos <= params.size()) {
            const size_t end = std::min(params.find(';', pos), params.size());
            n.push_back(end > pos ? std::stoi(params.substr(pos, end - pos)) : 0);
            pos = end + 1;
        }
        const auto arg = [&](size_t i, int fallback) { return i < n.size() && n[i] > 0 ? n[i] : fallback; };
        wrapPending = false;
        if (params == "?25" && (final == 'l' || final == 'h')) {
            cursorVisible = final == 'h';
        } else if (final == 'H') {
            y = std::min(arg(0, 1), height) - 1;
            x = std::min(arg(1, 1), width) - 1;
        } else if (final == 'G') {
            x = std::min(arg(0, 1), width) - 1;
        } else if (final == 'C') {
            x = std::min(x + arg(0, 1), width - 1);
        } else if (final == 'K' && params.empty()) {
            std::fill(row().begin() + x, row().end(), U' ');
        } else if (final == 'P') {
            const int count = std::min(arg(0, 1), width - x);
            row().erase(static_cast<size_t>(x), static_cast<size_t>(count));
            row().resize(static_cast<size_t>(width), U' ');
        } else if (final == 'J' && params.empty()) {
            std::fill(row().begin() + x, row().end(), U' ');
            for (int below = y + 1; below < height; ++below) {
                rows[static_cast<size_t>(below)].assign(static_cast<size_t>(width), U' ');
            }
        } else if (final == 'r') {
            regionTop = arg(0, 1) - 1;
            regionBottom = arg(1, height) - 1;
            x = y = 0;
        } else {
            errors.push_back("unknown sequence ESC [" + params + final);
        }
    }

    // The escape sequence at i; returns the index after it, or npos when it is malformed.
    size_t feedEscape(const std::string& bytes, size_t i) {
        size_t end = i + 2;
        while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7e)) ++end;
        if (i + 1 >= bytes.size() || bytes[i + 1] != '[' || end >= bytes.size()) {
            errors.emplace_back("bad escape");
            return std::string::npos;
        }
        control(bytes.substr(i + 2, end - i - 2), bytes[end]);
        return end + 1;
    }

    // The UTF-8 character at i; returns the index after it, or npos when it is cut off.
    size_t feedGlyph(const std::string& bytes, size_t i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        const int length = b < 0x80 ? 1 : b < 0xe0 ? 2 : 3;
        if (i + static_cast<size_t>(length) > bytes.size()) {
            errors.emplace_back("cut-off UTF-8");
            return std::string::npos;
        }
        char32_t glyph = length == 1 ? b : length == 2 ? (b & 0x1f) : (b & 0x0f);
        for (int k = 1; k < length; ++k) glyph = (glyph << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3f);
        if (glyph >= 0x80 && glyph < 0xa0) errors.emplace_back("C1 control");
        print(glyph);
        return i + static_cast<size_t>(length);
    }

    void feed(const std::string& bytes) {
        for (size_t i = 0; i < bytes.size();) {
            const auto b = static_cast<unsigned char>(bytes[i]);
            if (b == 0x1b) {
                i = feedEscape(bytes, i);
            } else if (b == '\r') {
                x = 0, wrapPending = false, ++i;
            } else if (b == '\n') {
                lineFeed(), ++i;
            } else if (b == '\b') {
                x = std::max(x - 1, 0), wrapPending = false, ++i;
            } else if (b == '\a') {
                ++bells, ++i;
            } else if (b < 0x20 || b == 0x7f) {
                errors.push_back("raw control byte " + std::to_string(b));
                ++i;
            } else {
                i = feedGlyph(bytes, i);
            }
        }
    }
};

TerminalScreen newScreen(int width, int height, bool utf8 = true, bool (*askLineFeedMode)() = nullptr) {
    TerminalScreen screen = platform::newTerminalScreen({utf8, askLineFeedMode});
    platform::resizeTerminalScreen(screen, width, height);
    return screen;
}

std::string flush(TerminalScreen& screen) {
    platform::drawTerminalScreen(screen);
    std::string out;
    out.swap(screen.renderer.output);
    return out;
}

char32_t expectedGlyph(const TerminalScreen& screen, int16_t cell) {
    const char32_t glyph = platform::cp437ToUnicode(static_cast<uint8_t>(cell));
    return screen.renderer.traits.utf8 || glyph < 0x80 ? glyph : U'?';
}

// Sends the flush to the model and checks that it now shows the grid and the cursor.
void flushAndCompare(TerminalScreen& screen, ModelTerminal& terminal) {
    const platform::Grid& grid = screen.grid;
    ASSERT_EQ(terminal.width, grid.width);
    ASSERT_EQ(terminal.height, grid.height);
    terminal.feed(flush(screen));
    ASSERT_TRUE(terminal.errors.empty()) << terminal.errors.front();
    for (int y = 0; y < grid.height; ++y) {
        for (int x = 0; x < grid.width; ++x) {
            const int16_t cell = grid.wanted[static_cast<size_t>(y) * grid.stride + x];
            if (cell == platform::UNKNOWN_CELL) continue;
            ASSERT_EQ(terminal.rows[static_cast<size_t>(y)][static_cast<size_t>(x)], expectedGlyph(screen, cell))
                << "cell " << x << "," << y;
        }
    }
    EXPECT_EQ(terminal.x, platform::consoleCursor(screen).x);
    EXPECT_EQ(terminal.y, platform::consoleCursor(screen).y);
    EXPECT_FALSE(terminal.wrapPending);
    EXPECT_EQ(terminal.cursorVisible, grid.cursorInfo.visible);
    EXPECT_EQ(terminal.regionTop, 0);
    EXPECT_EQ(terminal.regionBottom, terminal.height - 1);
}

void store(TerminalScreen& screen, const std::string& text, int x, int y) {
    std::vector<Cell> cells;
    for (unsigned char ch : text) cells.push_back({ch, platform::DEFAULT_ATTRIBUTE});
    ASSERT_TRUE(platform::storeCells(screen, cells.data(), static_cast<int>(cells.size()), at(x, y)));
}

// Scrolls the whole screen up by n as the screen writer does.
void scrollWhole(TerminalScreen& screen, int n) {
    const Rect rows{0, static_cast<int16_t>(n), static_cast<int16_t>(screen.grid.width - 1),
                    static_cast<int16_t>(screen.grid.height - 1)};
    ASSERT_TRUE(platform::scrollCells(screen, rows, at(0, 0), ' '));
}

std::u32string text32(const std::string& ascii, size_t width) {
    std::u32string row(ascii.begin(), ascii.end());
    row.resize(width, U' ');
    return row;
}

struct Shape {
    int width;
    int height;
    bool utf8;
};

class TerminalScreenRandom : public testing::TestWithParam<Shape> {};

// Random writes of any bytes, fills, whole-screen and partial scrolls, cursor moves and
// visibility changes, flushed at random points, on a terminal that starts full of other text.
TEST_P(TerminalScreenRandom, TerminalAlwaysShowsTheGrid) {
    const Shape shape = GetParam();
    TerminalScreen screen = newScreen(shape.width, shape.height, shape.utf8);
    ModelTerminal terminal(shape.width, shape.height, U'x');
    std::mt19937 random(4242);
    const auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int step = 0; step < 3000; ++step) {
        const int x = below(shape.width);
        const int y = below(shape.height);
        switch (below(8)) {
            case 0:
            case 1: {
                std::string text;
                for (int i = below(shape.width - x) + 1; i > 0; --i) text += static_cast<char>(below(256));
                store(screen, text, x, y);
                break;
            }
            case 2:
                platform::fillCells(screen, below(3) == 0 ? 'z' : ' ', static_cast<uint32_t>(below(shape.width * 3)),
                                    at(x, y));
                break;
            case 3:
                scrollWhole(screen, below(shape.height - 1) + 1);
                break;
            case 4: {  // a text view shorter than the window
                const int top = below(shape.height);
                const Rect rows{0, static_cast<int16_t>(top + 1), static_cast<int16_t>(shape.width - 1),
                                static_cast<int16_t>(below(shape.height - top) + top)};
                platform::scrollCells(screen, rows, at(0, top), below(2) == 0 ? ' ' : '#');
                break;
            }
            case 5:
                platform::moveCursor(screen, at(x, y));
                break;
            case 6:
                platform::showCursor(screen, {25, below(3) != 0});
                break;
            default:
                flushAndCompare(screen, terminal);
        }
        if (HasFatalFailure()) return;
    }
    flushAndCompare(screen, terminal);
}

INSTANTIATE_TEST_SUITE_P(Shapes, TerminalScreenRandom,
                         testing::Values(Shape{80, 25, true}, Shape{80, 25, false}, Shape{2, 2, true},
                                         Shape{7, 3, true}),
                         [](const testing::TestParamInfo<Shape>& info) {
                             const Shape& s = info.param;
                             return std::to_string(s.width) + "x" + std::to_string(s.height) +
                                    (s.utf8 ? "Utf8" : "Ascii");
                         });

TEST(TerminalScreen, GlyphsAreCodePage437AndNeverControlBytes) {
    struct Case {
        bool utf8;
        uint8_t byte;
        std::string sent;
    };
    const Case cases[] = {
        {true, 0xE1, "\xC3\x9F"},  // sharp s
        {true, 0x00, " "},
        {true, 0x07, "\xE2\x80\xA2"},  // bullet
        {true, 0x1B, "\xE2\x86\x90"},  // left arrow, not an escape
        {true, 0x7F, "\xE2\x8C\x82"},  // house
        {true, 0x9B, "\xC2\xA2"},      // cent sign, not a C1 control
        {false, 0xE1, "?"},
        {false, 0x0A, "?"},
        {false, 0x00, " "},
        {false, 'A', "A"},
    };
    for (const Case& c : cases) {
        TerminalScreen screen = newScreen(10, 3, c.utf8);
        platform::moveCursor(screen, at(1, 0));
        flush(screen);
        store(screen, std::string(1, static_cast<char>(c.byte)), 1, 0);
        EXPECT_EQ(flush(screen), c.sent + "\b") << int(c.byte);
    }
}

TEST(TerminalScreen, SendsOnlyWhatChanged) {
    TerminalScreen screen = newScreen(80, 25);
    for (int y = 0; y < 25; ++y) platform::fillCells(screen, ' ', 80, at(0, y));
    platform::moveCursor(screen, at(0, 0));
    EXPECT_EQ(flush(screen), "\x1b[H\x1b[J");

    store(screen, "Name the capital of Peru? ", 0, 0);
    platform::moveCursor(screen, at(26, 0));
    EXPECT_EQ(flush(screen), "Name the capital of Peru? ");
    EXPECT_EQ(flush(screen), "") << "nothing changed";

    store(screen, "Name the capital of Peru? Lima", 0, 0);  // a redraw of the whole line
    platform::moveCursor(screen, at(30, 0));
    EXPECT_EQ(flush(screen), "Lima");

    platform::moveCursor(screen, at(30, 0));
    EXPECT_EQ(flush(screen), "") << "the cursor is already there";

    store(screen, "x", 40, 0);  // a gap too wide to write through
    EXPECT_EQ(flush(screen), "\x1b[10Cx\x1b[31G");

    store(screen, "Name the capital of Peru? Lxmx", 0, 0);  // a gap short enough to write through
    EXPECT_EQ(flush(screen), "\b\b\bxmx");

    store(screen, "Correct!", 0, 1);
    for (int y = 24; y >= 0; --y) platform::fillCells(screen, ' ', 80, at(0, y));
    platform::moveCursor(screen, at(0, 0));
    EXPECT_EQ(flush(screen), "\r\nCorrect!\x1b[25;1H\n\n\x1b[H")
        << "the two rows of text, one of them written since the last drawing, scroll off, and nothing is left to "
           "erase";
}

// The terminal driver's line feed mode as the tests set it, and how often it was asked.
struct LineFeedMode {
    bool returns = true;
    int asked = 0;
};
LineFeedMode lineFeedMode;

bool askLineFeedMode() {
    ++lineFeedMode.asked;
    return lineFeedMode.returns;
}

// Another program may change the driver's modes (stty onlcr) while the program waits: the mode is
// asked at the first line feed that moves the cursor after each drawing, and only then.
TEST(TerminalScreen, TheLineFeedModeIsAskedAgainAfterEachDrawingOnlyWhenALineFeedMoves) {
    lineFeedMode = {};
    TerminalScreen screen = newScreen(20, 4, true, askLineFeedMode);
    store(screen, "ab", 0, 0);
    platform::moveCursor(screen, at(2, 0));
    EXPECT_EQ(flush(screen), "\x1b[Hab");
    store(screen, "cd", 0, 1);
    platform::moveCursor(screen, at(2, 1));
    EXPECT_EQ(flush(screen), "\ncd") << "a line feed returns";
    EXPECT_EQ(lineFeedMode.asked, 1);
    lineFeedMode.returns = false;
    store(screen, "e", 2, 1);
    platform::moveCursor(screen, at(3, 1));
    EXPECT_EQ(flush(screen), "e");
    EXPECT_EQ(lineFeedMode.asked, 1) << "typing along a row asks nothing";
    store(screen, "fg", 0, 2);
    store(screen, "hi", 0, 3);
    platform::moveCursor(screen, at(2, 3));
    EXPECT_EQ(flush(screen), "\r\nfg\r\nhi") << "the line feed no longer returns";
    EXPECT_EQ(lineFeedMode.asked, 2) << "asked once in a drawing";
}

TEST(TerminalScreen, WholeScreenScrollPushesLinesIntoScrollBack) {
    TerminalScreen screen = newScreen(20, 4);
    ModelTerminal terminal(20, 4);
    for (int line = 1; line <= 7; ++line) {
        const int row = std::min(line - 1, 3);
        if (line > 4) scrollWhole(screen, 1);
        store(screen, "line " + std::to_string(line), 0, row);
        platform::moveCursor(screen, at(0, row));
        if (line % 2 == 0) flushAndCompare(screen, terminal);
    }
    scrollWhole(screen, 2);  // two at once
    flushAndCompare(screen, terminal);
    const std::vector<std::u32string> gone = {text32("line 1", 20), text32("line 2", 20), text32("line 3", 20),
                                              text32("line 4", 20), text32("line 5", 20)};
    EXPECT_EQ(terminal.scrollBack, gone);
}

// The screen writer blanks a view it scrolls by all its rows or more at once: what it wrote
// there since the last drawing still reaches the scroll-back, as at a clear.
TEST(TerminalScreen, RowsBlankedBeforeTheyWereDrawnStillReachTheScrollBack) {
    TerminalScreen screen = newScreen(4, 2);
    ModelTerminal terminal(4, 2);
    store(screen, " 1 o", 0, 0);
    platform::moveCursor(screen, at(0, 0));
    flushAndCompare(screen, terminal);
    store(screen, "f 12", 0, 1);
    for (int y = 1; y >= 0; --y) platform::fillCells(screen, ' ', 4, at(0, y));
    store(screen, "Name", 0, 1);
    platform::moveCursor(screen, at(0, 1));
    flushAndCompare(screen, terminal);
    EXPECT_EQ(terminal.scrollBack, (std::vector<std::u32string>{U" 1 o", U"f 12"}));
}

TEST(TerminalScreen, BottomRightCellDoesNotScroll) {
    TerminalScreen screen = newScreen(10, 3);
    ModelTerminal terminal(10, 3);
    store(screen, "0123456789", 0, 2);
    platform::moveCursor(screen, at(9, 2));
    flushAndCompare(screen, terminal);
    store(screen, "ab", 0, 0);  // the first cells after the deferred wrap
    flushAndCompare(screen, terminal);
    EXPECT_TRUE(terminal.scrollBack.empty());
}

TEST(TerminalScreen, PartialScrollLeavesNoRegionAndNoScrollBack) {
    TerminalScreen screen = newScreen(10, 6);
    ModelTerminal terminal(10, 6);
    for (int y = 0; y < 6; ++y) store(screen, "row " + std::to_string(y), 0, y);
    platform::moveCursor(screen, at(3, 4));
    flushAndCompare(screen, terminal);
    ASSERT_TRUE(platform::scrollCells(screen, {0, 1, 9, 3}, at(0, 0), ' '));  // a view of rows 0-3
    const std::string sent = flush(screen);
    EXPECT_NE(sent.find("\x1b[1;4r"), std::string::npos) << "scrolled in a region";
    terminal.feed(sent);
    EXPECT_EQ(terminal.rows[2], text32("row 3", 10));
    EXPECT_EQ(terminal.rows[3], text32("", 10));
    EXPECT_EQ(terminal.rows[4], text32("row 4", 10));
    EXPECT_TRUE(terminal.scrollBack.empty());
    EXPECT_EQ(terminal.regionBottom, 5);
    EXPECT_EQ(terminal.x, 3);
    EXPECT_EQ(terminal.y, 4);
}

// After a resize or a resume the terminal's content is unknown: all the program wrote comes
// back, whatever the terminal shows meanwhile.
TEST(TerminalScreen, RedrawsEverythingAfterResizeOrResume) {
    TerminalScreen screen = newScreen(12, 4);
    ModelTerminal before(12, 4);
    store(screen, "Lima", 0, 0);
    store(screen, "Quito", 3, 3);
    platform::moveCursor(screen, at(8, 3));
    platform::showCursor(screen, {25, false});
    flushAndCompare(screen, before);

    platform::resizeTerminalScreen(screen, 6, 3);
    ModelTerminal smaller(6, 3, U'?');
    smaller.cursorVisible = false;
    flushAndCompare(screen, smaller);
    EXPECT_EQ(platform::consoleCursor(screen).x, 5);
    EXPECT_EQ(platform::consoleCursor(screen).y, 2);

    platform::resizeTerminalScreen(screen, 8, 5);
    ModelTerminal larger(8, 5, U'?');
    larger.cursorVisible = false;
    flushAndCompare(screen, larger);
    EXPECT_EQ(larger.rows[4], U"        ") << "rows a resize adds are blank";

    platform::forgetTerminalContent(screen);
    ModelTerminal resumed(8, 5, U'?');
    flushAndCompare(screen, resumed);
}

// Blanks every row, the bottom one first, as the screen writer clears the screen.
void clearAll(TerminalScreen& screen) {
    for (int y = screen.grid.height - 1; y >= 0; --y) {
        platform::fillCells(screen, ' ', static_cast<uint32_t>(screen.grid.width), at(0, y));
    }
    platform::moveCursor(screen, at(0, 0));
}

// Writes the lines from the top row down, scrolling the whole screen once its bottom row is used,
// and leaves the cursor just after the last one.
void writeLines(TerminalScreen& screen, const std::vector<std::string>& lines) {
    int row = -1;
    for (const std::string& line : lines) {
        if (row == screen.grid.height - 1) {
            scrollWhole(screen, 1);
        } else {
            ++row;
        }
        store(screen, line, 0, row);
    }
    platform::moveCursor(screen, at(static_cast<int>(lines.back().size()), row));
}

std::vector<std::u32string> text32(const std::vector<std::string>& lines) {
    std::vector<std::u32string> wide;
    wide.reserve(lines.size());
    for (const std::string& line : lines) wide.emplace_back(line.begin(), line.end());
    return wide;
}

// A window shrunk and grown in the middle of an answer: the grid follows the terminal's rows, so
// the rows from the top to the cursor stay the end of the text and the cursor stays after the
// answer; nothing goes missing or shows twice between the scroll-back and the screen.
TEST(TerminalScreen, ResizesAsTheTerminalDoes) {
    TerminalScreen screen = newScreen(20, 8);
    ModelTerminal terminal(20, 8);
    clearAll(screen);
    std::vector<std::string> lines;
    for (int n = 1; n <= 12; ++n) lines.push_back("line " + std::to_string(n));
    lines.emplace_back("? Li");
    writeLines(screen, lines);
    flushAndCompare(screen, terminal);

    const int heights[] = {5, 8, 3, 10, 2, 8};
    for (const int height : heights) {
        terminal.resize(20, height);
        const std::vector<std::u32string> before = terminal.rows;
        const bool shrunk = height < screen.grid.height;
        platform::resizeTerminalScreen(screen, 20, height);
        flushAndCompare(screen, terminal);
        if (HasFatalFailure()) return;
        if (shrunk) {
            EXPECT_EQ(terminal.rows, before) << height << " rows: the terminal already showed the grid";
        }
        EXPECT_EQ(terminal.text(), text32(lines)) << height << " rows";
        EXPECT_EQ(terminal.rows[static_cast<size_t>(terminal.y)].substr(0, 4), U"? Li") << height << " rows";
        EXPECT_EQ(terminal.x, 4) << height << " rows";
    }
    // Rows below the cursor are the first to go when the window shrinks, as the terminal drops
    // them: here all the blank rows under the answer, so the text stays where it is.
    EXPECT_EQ(screen.grid.cursor.y, 1);
    terminal.resize(20, 2);
    platform::resizeTerminalScreen(screen, 20, 2);
    flushAndCompare(screen, terminal);
    EXPECT_EQ(terminal.text(), text32(lines));
}

// A narrower window hides the ends of the rows and a wider one shows them again, the cursor's
// column too; a row blanked in between, as a clear blanks them, stays blank.
TEST(TerminalScreen, NarrowWindowKeepsTheEndsOfRows) {
    TerminalScreen screen = newScreen(24, 4);
    ModelTerminal terminal(24, 4);
    clearAll(screen);
    writeLines(screen, {"Name the capital of Peru", "? Lima"});
    flushAndCompare(screen, terminal);
    const auto resize = [&](int width) {
        terminal.resize(width, 4);
        platform::resizeTerminalScreen(screen, width, 4);
        flushAndCompare(screen, terminal);
    };
    resize(8);
    resize(2);
    resize(24);
    EXPECT_EQ(terminal.rows[0], text32("Name the capital of Peru", 24));
    EXPECT_EQ(terminal.rows[1], text32("? Lima", 24));
    EXPECT_EQ(terminal.x, 6);

    resize(2);
    clearAll(screen);
    resize(24);
    EXPECT_EQ(terminal.rows, std::vector<std::u32string>(4, text32("", 24)));
}

// Clearing a screen the program drew scrolls its rows of text, and no blank row below them, into
// the scroll-back before the new screen is drawn.
TEST(TerminalScreen, ClearScrollsTheTextIntoTheScrollBack) {
    TerminalScreen screen = newScreen(20, 6);
    ModelTerminal terminal(20, 6);
    clearAll(screen);
    flushAndCompare(screen, terminal);
    terminal.scrollBack.clear();
    const std::vector<std::string> round = {" 3 of 3", "Name the capital of", "? Lima", "Correct!", "Press a key"};
    writeLines(screen, round);
    flushAndCompare(screen, terminal);

    clearAll(screen);
    store(screen, " 1 of 2", 0, 0);
    flushAndCompare(screen, terminal);
    EXPECT_EQ(terminal.text(),
              text32({" 3 of 3", "Name the capital of", "? Lima", "Correct!", "Press a key", " 1 of 2"}));
    EXPECT_EQ(terminal.scrollBack.size(), round.size()) << "no blank rows";
}

// The first clear, on a terminal whose text the program does not know: every row down to the
// cursor's, where the user's text ends, goes to the scroll-back, wherever the cursor is.
TEST(TerminalScreen, FirstClearKeepsWhatTheUserHad) {
    for (const int cursorRow : {0, 2, 5}) {
        TerminalScreen screen = newScreen(20, 6);
        ModelTerminal terminal(20, 6);
        std::vector<std::string> user;
        for (int y = 0; y < cursorRow; ++y) {
            user.push_back("$ ls " + std::to_string(y));
            terminal.rows[static_cast<size_t>(y)] = text32(user.back(), 20);
        }
        terminal.rows[static_cast<size_t>(cursorRow)] = text32("$ quiz", 20);
        terminal.y = cursorRow;
        terminal.x = 6;
        user.emplace_back("$ quiz");
        clearAll(screen);
        store(screen, " 1 of 12", 0, 0);
        flushAndCompare(screen, terminal);
        user.emplace_back(" 1 of 12");
        EXPECT_EQ(terminal.text(), text32(user)) << "cursor on row " << cursorRow;
        EXPECT_EQ(terminal.scrollBack.size(), static_cast<size_t>(cursorRow + 1)) << "cursor on row " << cursorRow;
    }
}

// A character taken out of the middle of an answer, as the line editor writes it (the rest of the
// text a cell to the left, a blank after it, the cursor at the edit point), costs the terminal's
// own delete, not the rest of the line: a Backspace in a line sends a few bytes.
TEST(TerminalScreen, ACharacterTakenOutOfARowIsTheTerminalsDelete) {
    struct Case {
        std::vector<std::string> before;
        int cursorBefore;
        std::vector<std::string> after;
        Coord cursorAfter;
        std::string sent;  // empty: only what the terminal shows is checked
    };
    const Case cases[] = {
        {{"? abcdefgh"}, 5, {"? abdefgh "}, at(4, 0), "\b\x1b[P"},            // Backspace after the c
        {{"? abcdefgh"}, 4, {"? abdefgh "}, at(4, 0), "\x1b[P"},              // Delete at the c
        {{"? abcdefgh"}, 9, {"? abcdefh "}, at(8, 0), "\b\x1b[P"},            // shorter than h and an erase
        {{"? abcdefgh"}, 10, {"? abcdefg "}, at(9, 0), "\b\x1b[K"},           // at the end, the erase
        {{"? abcdefghij", "klm"}, 5, {"? abdefghijk", "lm "}, at(4, 0), ""},  // text wrapped onto the next row
    };
    for (const Case& c : cases) {
        TerminalScreen screen = platform::newTerminalScreen({true});
        platform::takeTerminalSize(screen, 12, 3);
        ModelTerminal terminal(12, 3);
        clearAll(screen);
        writeLines(screen, c.before);
        platform::moveCursor(screen, at(c.cursorBefore, 0));
        flushAndCompare(screen, terminal);
        for (size_t row = 0; row < c.after.size(); ++row) store(screen, c.after[row], 0, static_cast<int>(row));
        platform::moveCursor(screen, c.cursorAfter);
        const std::string sent = flush(screen);
        if (!c.sent.empty()) {
            EXPECT_EQ(sent, c.sent) << c.before[0] << " at " << c.cursorBefore;
        }
        terminal.feed(sent);
        ASSERT_TRUE(terminal.errors.empty()) << terminal.errors.front();
        for (size_t row = 0; row < c.after.size(); ++row) EXPECT_EQ(terminal.rows[row], text32(c.after[row], 12));
        EXPECT_EQ(terminal.x, c.cursorAfter.x);
        EXPECT_EQ(terminal.y, c.cursorAfter.y);
    }
}

// A terminal under two rows or columns gets nothing, while the grid follows it at 2x2 at least,
// so that the console stays a console. Once the terminal is larger again all is drawn, and the text
// is all there, between the scroll-back and the screen.
TEST(TerminalScreen, TooSmallTerminalWaits) {
    TerminalScreen screen = platform::newTerminalScreen({true});
    platform::takeTerminalSize(screen, 20, 4);
    ModelTerminal terminal(20, 4);
    clearAll(screen);
    writeLines(screen, {"Name the capital of", "? Li"});
    flushAndCompare(screen, terminal);
    // A user's scroll-back, deep enough for the terminal to pull back as many rows as it grows by.
    const std::vector<std::string> older = {"$ make", "$ ls", "$ date"};
    terminal.scrollBack = text32(older);

    for (const auto& [columns, rows] : {std::pair{1, 1}, {20, 1}, {1, 4}}) {
        terminal.resize(columns, rows);
        platform::takeTerminalSize(screen, columns, rows);
        EXPECT_EQ(screen.grid.width, std::max(columns, 2));
        EXPECT_EQ(screen.grid.height, std::max(rows, 2));
        platform::moveCursor(screen, at(1, 1));
        const std::string held = screen.renderer.output;  // bytes made meanwhile wait, as the platform keeps them
        platform::drawTerminalScreen(screen);
        EXPECT_EQ(screen.renderer.output, held) << columns << "x" << rows << ": nothing drawn";
    }
    terminal.resize(20, 4);
    platform::takeTerminalSize(screen, 20, 4);
    flushAndCompare(screen, terminal);
    EXPECT_EQ(terminal.text(), text32({"$ make", "$ ls", "$ date", "Name the capital of", "? Li"}));
}

// A terminal that reports 32767x32767 gets a grid of the bound's size in its bottom-left part,
// where a line feed on the grid's bottom row scrolls the terminal.
TEST(TerminalScreen, HugeTerminalUsesABoundedGrid) {
    TerminalScreen screen;
    platform::takeTerminalSize(screen, 32767, 32767);
    EXPECT_EQ(screen.grid.width, platform::MAX_GRID_COLUMNS);
    EXPECT_EQ(screen.grid.height, platform::MAX_GRID_ROWS);
    EXPECT_LE(screen.grid.wanted.size() + screen.renderer.shown.size(), size_t{2} * 1024 * 512);
    store(screen, "x", 0, 0);
    EXPECT_EQ(flush(screen), "\x1b[32256;1Hx\r");
    scrollWhole(screen, 1);
    const std::string lineFeedOnTheBottomRow = "\x1b[32767;1H\n";
    EXPECT_EQ(flush(screen).substr(0, lineFeedOnTheBottomRow.size()), lineFeedOnTheBottomRow);
}

}  // namespace

// The terminal as a console screen buffer: the buffer is the terminal window, the console
// operations change the grid of wanted cells (the back buffer, grid.h), and each drawing brings
// the terminal up to them through the renderer (the front buffer, renderer.h). This file joins
// the two with the console's meaning: a scroll of whole rows is the terminal's own, so that what
// leaves the screen reaches its scroll-back; a clear first sends the text shown there too; the
// grid follows the terminal's size as the terminal itself resizes.
//
// The grid's fields are written by grid.cpp alone, the renderer's by renderer.cpp alone; the
// platform that sends the bytes uses the functions below.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/platform.h"
#include "platform/terminal/grid.h"
#include "platform/terminal/renderer.h"

namespace platform {

struct TerminalScreen {
    Grid grid;
    Renderer renderer;
    bool tooSmall = false;  // the terminal shrank under 2x2, the grid's least size: nothing is drawn
};

// A screen of no size yet, for a terminal with these traits.
TerminalScreen newTerminalScreen(TerminalTraits traits);

// --- the terminal's size ---

// Whether the terminal's size as last taken is this one.
bool isTerminalSize(const TerminalScreen& screen, int columns, int rows);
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

// --- the console operations, with the platform's meaning and failures ---

Coord gridSize(const TerminalScreen& screen);
bool inside(const TerminalScreen& screen, Coord at);
Coord consoleCursor(const TerminalScreen& screen);  // inside the window
const CursorInfo& cursorInfo(const TerminalScreen& screen);
bool storeCells(TerminalScreen& screen, const Cell* cells, int count, Coord at);
// A blank fill from the top row that leaves the screen blank down to the last row of text the
// terminal shows is a clear: that text is first scrolled up into the terminal's scroll-back.
bool fillCells(TerminalScreen& screen, uint8_t ch, uint32_t count, Coord at);
bool scrollCells(TerminalScreen& screen, Rect source, Coord destination, uint8_t fill);
// The window is the whole terminal and cannot move: only that window is accepted.
bool windowFits(const TerminalScreen& screen, Rect window);
bool moveCursor(TerminalScreen& screen, Coord at);
void showCursor(TerminalScreen& screen, const CursorInfo& info);

// --- drawing, and the bytes for the terminal ---

// Whether a change of the window's size is to be followed: once the program has drawn, or when
// it has something to draw. Before that the terminal is left alone.
bool followsWindowSize(const TerminalScreen& screen);
// Appends to the output what makes the terminal show the grid, the cursor in its place and with
// its visibility; appends nothing when nothing changed or the terminal is too small.
void drawTerminalScreen(TerminalScreen& screen);
// The bell, after what was drawn before it.
void ringBell(TerminalScreen& screen);
// Whether there are bytes to send: none while the terminal is too small, where they wait.
bool hasOutput(const TerminalScreen& screen);
// Moves the bytes to the end of `bytes`.
void takeOutput(TerminalScreen& screen, std::vector<uint8_t>& bytes);
// Drops the bytes: the terminal is not the program's now, and is drawn anew once it is again.
void dropOutput(TerminalScreen& screen);
// Whether the terminal's cursor is hidden once the bytes so far have reached it.
bool terminalCursorHidden(const TerminalScreen& screen);
// The terminal row (0-based) where a line below everything the program shows begins: below the
// last row that is not blank and below the cursor, unless the cursor is at the start of its row.
// The terminal's height when that line is below the screen.
int rowBelowText(const TerminalScreen& screen);

}  // namespace platform

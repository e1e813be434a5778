// Print operations: the exact bytes of printed texts and numbers, and the one write through which
// every printed byte reaches the screen or standard output.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/text.h"

// The file number of the screen, the only file the program prints to.
constexpr int SCREEN = 0;

// The console's line end: the end of a printed line, and the line editor's step below the bottom
// row.
constexpr std::string_view LINE_END = "\r\n";

constexpr int32_t PRINT_NEWLINE = 1;
constexpr uint32_t WRITE_EVEN_IF_EMPTY = 8;
constexpr int32_t CLEAR_DEFAULT = static_cast<int32_t>(0xFFFF0000u);

int printText(int fileNumber, const Text& text, int32_t flags);
int printInteger(int fileNumber, int32_t value, int32_t flags);
int printLiteral(int fileNumber, const char* literal, int32_t flags);

// Plain bytes to standard output with no console; the screen writer on a console.
int consoleWrite(const uint8_t* bytes, uint32_t count, uint32_t flags);
int clearScreen(int32_t mode);
// Whether printed code page 437 block glyphs (0xDB, 0xB0) show as blocks: not on a terminal
// without UTF-8, a Windows console in another kind of code page, or a file.
bool blockGlyphsShown();

// Print operations: texts and numbers as exact bytes, to the screen writer or standard output.
#include "console/print.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "console/console_setup.h"
#include "console/screen.h"
#include "platform/platform.h"

namespace {

// With no console the bytes go to standard output unchanged, the rest after a partial write;
// a failed write drops the rest.
void writePlain(const uint8_t* bytes, uint32_t count) {
    while (count > 0) {
        uint32_t written = 0;
        if (!platform::currentPlatform().writeOutput(bytes, count, written) || written == 0) return;
        bytes += written;
        count -= written;
    }
}

}  // namespace

int consoleWrite(const uint8_t* bytes, uint32_t count, uint32_t flags) {
    if (count == 0 && (flags & WRITE_EVEN_IF_EMPTY) == 0) return 0;
    if (onConsole()) {
        consoleWriteOnScreen(bytes, count, flags);
    } else {
        writePlain(bytes, count);
    }
    return 0;
}

int clearScreen(int32_t) {
    if (onConsole()) clearScreenOnConsole();
    return 0;
}

bool blockGlyphsShown() { return platform::currentPlatform().showsBlockGlyphs(); }

int printText(int, const Text& text, int32_t flags) {
    consoleWrite(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()), 0);
    if (flags & PRINT_NEWLINE) consoleWrite(reinterpret_cast<const uint8_t*>(LINE_END.data()), LINE_END.size(), 0);
    return 0;
}

int printLiteral(int fileNumber, const char* literal, int32_t flags) {
    return printText(fileNumber, Text(literal, std::strlen(literal)), flags);
}

// A sign position, then the digits: " 7", "-7"; the line end goes out in the same write.
int printInteger(int, int32_t value, int32_t flags) {
    std::array<char, 16> digits{};
    const int length = std::snprintf(digits.data(), digits.size(), "% d", value);
    Text text(digits.data(), static_cast<size_t>(length));
    if (flags & PRINT_NEWLINE) text += LINE_END;
    consoleWrite(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()), 0);
    return 0;
}

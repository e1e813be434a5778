// Standard output and standard input as byte streams, on the standard handles. Output is gathered
// and written with WriteFile; input is read with ReadFile in large pieces. A reader that has gone
// ends the program silently, as a filter ends (status 141, as a POSIX shell shows a filter ended by
// SIGPIPE); any other failure ends it with a line on standard error and status 1.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct OutputStream {
    HANDLE handle = nullptr;
    std::vector<uint8_t> pending;
};

struct InputStream {
    HANDLE handle = nullptr;
    std::vector<uint8_t> bytes;
    size_t position = 0;
    bool ended = false;
};

// Keeps the bytes; writes them out once enough have gathered.
void gatherOutput(OutputStream& out, const uint8_t* bytes, uint32_t count);
// Writes everything gathered.
void flushOutput(OutputStream& out);

// The system's own text for an error, in the user's language, as UTF-8 without its line end.
std::string errorText(DWORD error);

// The next byte, or -1 at the end of the input. Blocks only when none is left from the last read.
int takeInputByte(InputStream& in);

}  // namespace platform

// Standard output and standard input as byte streams. Output is gathered and written in large
// pieces; on a terminal, plain output shows every byte but the line ends as its glyph. Input is
// read in large pieces. A reader that has gone ends the program as it ends any filter (SIGPIPE,
// or SIGHUP for a terminal that hung up); any other failure ends it with a line on standard error
// and status 1, the terminal restored first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace platform {

struct OutputStream {
    bool toTerminal = false;
    bool utf8 = false;  // the glyphs of plain output on a terminal go out as UTF-8
    std::vector<uint8_t> pending;
};

struct InputStream {
    std::vector<uint8_t> bytes;
    size_t position = 0;
    bool ended = false;
};

// Takes the closed standard streams before anything is opened, so that no file or pipe the
// program opens becomes one of them by chance.
void occupyClosedStreams();

// Keeps the bytes, as glyphs on a terminal; writes them out once enough have gathered.
void gatherOutput(OutputStream& out, const uint8_t* bytes, uint32_t count);
// Writes everything gathered, waiting for a stream that another program made non-blocking.
void flushOutput(OutputStream& out);

// Whether the next byte needs a read, which may wait.
bool inputNeedsRead(const InputStream& in);
// The next byte, or -1 at the end of the input.
int takeInputByte(InputStream& in);

// The program cannot go on: the terminal restored, "capital-quiz: WHAT: REASON" on standard error,
// status 1.
[[noreturn]] void endWithFailure(std::string_view what, int error);

}  // namespace platform

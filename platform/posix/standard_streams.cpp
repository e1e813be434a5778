// The standard streams on POSIX: gathered writes, large reads, and the endings on failure.
#include "platform/posix/standard_streams.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <span>
#include <string>
#include <system_error>

#include "platform/exit_status.h"
#include "platform/failure_message.h"
#include "platform/posix/signals.h"
#include "platform/posix/terminal_modes.h"
#include "platform/terminal/glyphs.h"
#include "platform/terminal/sequences.h"

namespace platform {
namespace {

constexpr size_t OUTPUT_CHUNK = size_t{64} * 1024;
constexpr size_t INPUT_CHUNK = size_t{64} * 1024;

// The reader at the other end is gone: a closed pipe ends the program by SIGPIPE, as it ends any
// filter, and a terminal that hung up ends it by SIGHUP, as the keyboard's side does.
[[noreturn]] void endOnWriteFailure(int error, bool toTerminal) {
    if (error == EPIPE) endBySignal(SIGPIPE);
    if (error == EIO && toTerminal) endBySignal(SIGHUP);
    endWithFailure(WRITE_ERROR, error);  // output not yet written is lost
}

// A stream that another program made non-blocking is waited for, not taken as failed.
bool waitedUntilReady(int fd, short events) {
    if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
    pollfd watched{fd, events, 0};
    (void)poll(&watched, 1, -1);
    return true;
}

// Plain output on a terminal: line ends move the cursor, every other byte shows as the glyph the
// screen draws for it, so that none acts as a control (0x9B, say, starts a sequence on some
// terminals).
void appendAsGlyphs(std::vector<uint8_t>& out, const uint8_t* bytes, uint32_t count, bool utf8) {
    std::string glyphs;
    for (const uint8_t b : std::span(bytes, count)) {
        if (b == sequences::CR || b == sequences::LF) {
            glyphs += static_cast<char>(b);
        } else {
            appendGlyph(glyphs, utf8, b);
        }
    }
    out.insert(out.end(), glyphs.begin(), glyphs.end());
}

// /dev/null opened for the other direction: the stream stays as unusable as a closed one, and its
// use fails as it would have.
void occupyClosedStream(int fd, int direction) {
    if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) (void)open("/dev/null", direction);
}

}  // namespace

void occupyClosedStreams() {
    occupyClosedStream(STDIN_FILENO, O_WRONLY);
    occupyClosedStream(STDOUT_FILENO, O_RDONLY);
    occupyClosedStream(STDERR_FILENO, O_RDONLY);
}

void gatherOutput(OutputStream& out, const uint8_t* bytes, uint32_t count) {
    if (out.toTerminal) {
        appendAsGlyphs(out.pending, bytes, count, out.utf8);
    } else {
        out.pending.insert(out.pending.end(), bytes, bytes + count);
    }
    if (out.pending.size() >= OUTPUT_CHUNK) flushOutput(out);
}

void flushOutput(OutputStream& out) {
    size_t done = 0;
    while (done < out.pending.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, out.pending.data() + done, out.pending.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (n < 0 && (errno == EINTR || waitedUntilReady(STDOUT_FILENO, POLLOUT))) {
            continue;
        } else {
            // A write that takes nothing counts as failed; waiting would never end.
            endOnWriteFailure(n < 0 ? errno : EIO, out.toTerminal);
        }
    }
    out.pending.clear();
}

bool inputNeedsRead(const InputStream& in) { return in.position >= in.bytes.size() && !in.ended; }

int takeInputByte(InputStream& in) {
    if (in.position < in.bytes.size()) return in.bytes[in.position++];
    if (in.ended) return -1;
    in.bytes.resize(INPUT_CHUNK);
    ssize_t n = 0;
    do {
        n = ::read(STDIN_FILENO, in.bytes.data(), in.bytes.size());
    } while (n < 0 && (errno == EINTR || waitedUntilReady(STDIN_FILENO, POLLIN)));
    if (n < 0) endWithFailure(READ_ERROR, errno);
    in.bytes.resize(static_cast<size_t>(n));
    in.position = 0;
    in.ended = n == 0;
    return in.ended ? -1 : in.bytes[in.position++];
}

[[noreturn]] void endWithFailure(std::string_view what, int error) {
    restoreTerminal();
    const std::string line = failureMessage(what, std::generic_category().message(error)) + "\n";
    const ssize_t written = ::write(STDERR_FILENO, line.data(), line.size());
    (void)written;
    _exit(EXIT_FAILURE_OF_SYSTEM);
}

void writeErrorLine(std::string_view line) {
    const std::string text = std::string(line) + "\n";
    (void)std::fwrite(text.data(), 1, text.size(), stderr);
}

}  // namespace platform

// The standard streams on Windows: gathered writes, large reads, and the endings on failure.
#include "platform/windows/standard_streams.h"

#include <array>
#include <string>
#include <string_view>

#include "platform/failure_message.h"
#include "platform/windows/control_events.h"

namespace platform {
namespace {

constexpr size_t OUTPUT_CHUNK = size_t{64} * 1024;
constexpr DWORD INPUT_CHUNK = 64 * 1024;
// The status a POSIX shell shows for a program ended by SIGPIPE.
constexpr unsigned READER_GONE_STATUS = 141;
constexpr unsigned FAILURE_STATUS = 1;

[[noreturn]] void endWithError(std::string_view what, DWORD error) {
    const std::string line = failureMessage(what, errorText(error)) + "\r\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    endProcess(FAILURE_STATUS);
}

// Windows says ERROR_NO_DATA for a pipe whose reader has gone; Wine says ERROR_PIPE_NOT_CONNECTED.
bool readerHasGone(DWORD error) {
    return error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED;
}

// A pipe whose writer has closed it reads as its end.
bool endOfInput(DWORD error) { return error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF; }

}  // namespace

std::string errorText(DWORD error) {
    std::array<char, 512> text{};
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                                        text.data(), static_cast<DWORD>(text.size()), nullptr);
    std::string message(text.data(), length);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' ')) {
        message.pop_back();
    }
    return message.empty() ? "system error " + std::to_string(error) : message;
}

void gatherOutput(OutputStream& out, const uint8_t* bytes, uint32_t count) {
    out.pending.insert(out.pending.end(), bytes, bytes + count);
    if (out.pending.size() >= OUTPUT_CHUNK) flushOutput(out);
}

void flushOutput(OutputStream& out) {
    size_t done = 0;
    while (done < out.pending.size()) {
        DWORD written = 0;
        const auto count = static_cast<DWORD>(out.pending.size() - done);
        if (WriteFile(out.handle, out.pending.data() + done, count, &written, nullptr) == 0) {
            const DWORD error = GetLastError();
            if (readerHasGone(error)) endProcess(READER_GONE_STATUS);
            endWithError(WRITE_ERROR, error);
        }
        if (written == 0) break;  // nothing taken: the rest is dropped
        done += written;
    }
    out.pending.clear();
}

int takeInputByte(InputStream& in) {
    if (in.position < in.bytes.size()) return in.bytes[in.position++];
    if (in.ended) return -1;
    in.bytes.resize(INPUT_CHUNK);
    in.position = 0;
    DWORD count = 0;
    if (ReadFile(in.handle, in.bytes.data(), INPUT_CHUNK, &count, nullptr) == 0) {
        const DWORD error = GetLastError();
        if (!endOfInput(error)) endWithError(READ_ERROR, error);
        count = 0;
    }
    in.bytes.resize(count);
    if (count == 0) {
        in.ended = true;
        return -1;
    }
    return in.bytes[in.position++];
}

}  // namespace platform

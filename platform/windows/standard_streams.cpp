// The standard streams on Windows: gathered writes, large reads, and the endings on failure.
#include "platform/windows/standard_streams.h"

#include <array>
#include <string>
#include <string_view>

#include "platform/exit_status.h"
#include "platform/failure_message.h"
#include "platform/windows/control_events.h"
#include "platform/windows/wide_text.h"

namespace platform {
namespace {

constexpr size_t OUTPUT_CHUNK = size_t{64} * 1024;
constexpr DWORD INPUT_CHUNK = 64 * 1024;
// The status a POSIX shell shows for a program ended by SIGPIPE (13 there).
constexpr unsigned READER_GONE_STATUS = EXIT_SIGNAL_BASE + 13;

[[noreturn]] void endWithError(std::string_view what, DWORD error) {
    endWithMessage(EXIT_FAILURE_OF_SYSTEM, failureMessage(what, errorText(error)));
}

// Windows says ERROR_NO_DATA for a pipe whose reader has gone; Wine says ERROR_PIPE_NOT_CONNECTED.
bool readerHasGone(DWORD error) {
    return error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED;
}

// A pipe whose writer has closed it reads as its end.
bool endOfInput(DWORD error) { return error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF; }

}  // namespace

std::string errorText(DWORD error) {
    std::array<wchar_t, 512> text{};
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                                        text.data(), static_cast<DWORD>(text.size()), nullptr);
    std::wstring message(text.data(), length);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' ')) {
        message.pop_back();
    }
    return message.empty() ? "system error " + std::to_string(error) : narrow(message);
}

// A console takes the characters themselves; anything else gets the bytes of the system's code
// page, as the system's own commands write to a file or a pipe.
void writeErrorLine(std::string_view line) {
    HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    const std::wstring text = widen(line) + L"\r\n";
    DWORD mode = 0;
    DWORD written = 0;
    if (GetConsoleMode(error, &mode) != 0) {
        WriteConsoleW(error, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        return;
    }
    const std::string bytes = inSystemCodePage(text);
    WriteFile(error, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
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

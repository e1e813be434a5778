// The held file on Windows: the lock is a file beside it that no one else may open, and a save is
// moved over the file with MoveFileEx. A file that this process kept open could not be replaced,
// so the file itself is open only while it is read.
#include "platform/file_store.h"

#include <windows.h>

#include <string>

#include "platform/windows/standard_streams.h"

namespace platform {
namespace {

constexpr DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

FileResult failure(DWORD error) { return {FileOutcome::Failed, errorText(error)}; }

intptr_t handleValue(HANDLE handle) { return reinterpret_cast<intptr_t>(handle); }

bool writeAll(HANDLE handle, std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD written = 0;
        if (WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) == 0) return false;
        if (written == 0) {
            SetLastError(ERROR_WRITE_FAULT);
            return false;
        }
        bytes.remove_prefix(written);
    }
    return true;
}

}  // namespace

// No sharing: a second holder is refused with a sharing violation. Deleted on close: the system
// closes it however the process ends, so no lock outlives its holder.
FileResult holdFile(const std::string& path, HeldFile& file) {
    HANDLE lock = CreateFileA((path + ".lock").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (lock == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_SHARING_VIOLATION) return {FileOutcome::Held, {}};
        return failure(error);
    }
    HANDLE opened = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, SHARE_ALL, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        CloseHandle(lock);
        return failure(error);
    }
    CloseHandle(opened);
    file.path = path;
    file.lockHandle = handleValue(lock);
    return {};
}

FileResult readHeldFile(const HeldFile& file, size_t limit, std::string& contents) {
    contents.clear();
    HANDLE opened =
        CreateFileA(file.path.c_str(), GENERIC_READ, SHARE_ALL, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened == INVALID_HANDLE_VALUE) return failure(GetLastError());
    std::string chunk(limit + 1, '\0');
    size_t done = 0;
    DWORD error = ERROR_SUCCESS;
    while (done <= limit) {
        DWORD read = 0;
        if (ReadFile(opened, chunk.data() + done, static_cast<DWORD>(chunk.size() - done), &read, nullptr) == 0) {
            error = GetLastError();
            break;
        }
        if (read == 0) break;
        done += read;
    }
    CloseHandle(opened);
    if (error != ERROR_SUCCESS) return failure(error);
    if (done > limit) return {FileOutcome::TooLarge, {}};
    contents.assign(chunk, 0, done);
    return {};
}

FileResult saveHeldFile(HeldFile& file, std::string_view contents) {
    const std::string temporary = file.path + ".tmp";
    HANDLE saved =
        CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (saved == INVALID_HANDLE_VALUE) return failure(GetLastError());
    bool done = writeAll(saved, contents) && FlushFileBuffers(saved) != 0;
    DWORD error = done ? ERROR_SUCCESS : GetLastError();
    CloseHandle(saved);
    done = done &&
           MoveFileExA(temporary.c_str(), file.path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    if (done) return {};
    if (error == ERROR_SUCCESS) error = GetLastError();
    DeleteFileA(temporary.c_str());
    return failure(error);
}

}  // namespace platform

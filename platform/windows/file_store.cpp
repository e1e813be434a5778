// The held file on Windows: the lock is a file beside it that no one else may open, and a save is
// moved over the file with MoveFileEx. A file that this process kept open could not be replaced,
// so the file itself is open only while it is read. Every path is wide and given whole, with the
// \\?\ prefix, so that neither the ANSI code page nor the 260-character limit narrows it.
#include "platform/file_store.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <string>

#include "platform/windows/standard_streams.h"
#include "platform/windows/wide_text.h"

namespace platform {
namespace {

constexpr DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr std::wstring_view LOCK_SUFFIX = L".lock";
// A temporary file is FILE.saving. and a fresh number, the process's, a dash and a count: a name
// that no one gives a file of their own, so that one left behind can be known and removed.
constexpr std::wstring_view TEMPORARY_SUFFIX = L".saving.";
constexpr std::wstring_view TEMPORARY_NUMBER_CHARACTERS = L"0123456789-";
constexpr int TEMPORARY_NAMES_TRIED = 100;
// A rename that another program's handle on the file refuses (a virus scanner, the search
// indexer, a synced folder) is tried again for a while: such handles are let go within moments.
constexpr DWORD RENAME_PAUSE_MS = 50;
constexpr int RENAME_TRIES = 40;
constexpr std::array<DWORD, 3> PASSING_ERRORS{ERROR_ACCESS_DENIED, ERROR_SHARING_VIOLATION, ERROR_LOCK_VIOLATION};

FileResult failure(DWORD error) { return {FileOutcome::Failed, errorText(error)}; }

intptr_t handleValue(HANDLE handle) { return reinterpret_cast<intptr_t>(handle); }

// The path made whole, in the form the wide calls take at any length: C:\x as \\?\C:\x, and a
// share's \\server\x as \\?\UNC\server\x; a device's (\\.\NUL) stays as it is. Making it whole
// drops what Windows drops from a name (trailing dots and spaces), so the file is the one the
// user's spelling opens.
std::wstring extendedPath(const std::string& path) {
    const std::wstring given = widen(path);
    std::wstring whole(GetFullPathNameW(given.c_str(), 0, nullptr, nullptr), L'\0');
    whole.resize(GetFullPathNameW(given.c_str(), static_cast<DWORD>(whole.size()), whole.data(), nullptr));
    if (whole.starts_with(L"\\\\?\\") || whole.starts_with(L"\\\\.\\") || whole.empty()) return whole;
    if (whole.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + whole.substr(2);
    return L"\\\\?\\" + whole;
}

// The path of the file itself, whatever spelling, short name or link led to it.
std::wstring finalPath(HANDLE opened) {
    std::wstring path(GetFinalPathNameByHandleW(opened, nullptr, 0, FILE_NAME_NORMALIZED), L'\0');
    path.resize(GetFinalPathNameByHandleW(opened, path.data(), static_cast<DWORD>(path.size()), FILE_NAME_NORMALIZED));
    return path;
}

// The file's final path, or for a file yet to be made the whole path it will have.
FileResult findFile(const std::string& path, std::wstring& found) {
    const std::wstring whole = extendedPath(path);
    HANDLE opened = CreateFileW(whole.c_str(), FILE_READ_ATTRIBUTES, SHARE_ALL, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND) return failure(error);
        found = whole;
        return {};
    }
    const bool onDisk = GetFileType(opened) == FILE_TYPE_DISK;
    found = onDisk ? finalPath(opened) : std::wstring();
    const DWORD error = found.empty() ? GetLastError() : ERROR_SUCCESS;
    CloseHandle(opened);
    if (!onDisk) return {FileOutcome::Failed, std::string(NOT_A_REGULAR_FILE)};
    return error == ERROR_SUCCESS ? FileResult{} : failure(error);
}

std::wstring folderOf(const std::wstring& path) { return path.substr(0, path.find_last_of(L'\\') + 1); }

// What a save needs: a folder in which a file can be made, and a file that may be written. A
// handle of another program that does not share writing is no answer; the save will try again.
FileResult trySave(const std::wstring& path) {
    HANDLE opened = CreateFileW(path.c_str(), GENERIC_WRITE, SHARE_ALL, nullptr, OPEN_EXISTING, 0, nullptr);
    DWORD error = opened == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
    if (opened != INVALID_HANDLE_VALUE) CloseHandle(opened);
    if (error == ERROR_SUCCESS || error == ERROR_FILE_NOT_FOUND || error == ERROR_SHARING_VIOLATION) {
        const std::wstring trial = path + std::wstring(TEMPORARY_SUFFIX) + L"trial";
        opened = CreateFileW(trial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        error = opened == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
        if (opened != INVALID_HANDLE_VALUE) CloseHandle(opened);
        if (error == ERROR_FILE_EXISTS) error = ERROR_SUCCESS;
    }
    if (error == ERROR_SUCCESS) return {};
    return {FileOutcome::CannotSave, errorText(error)};
}

// No sharing: a second holder is refused with a sharing violation. Deleted on close: the system
// closes it however the process ends, so no lock outlives its holder.
FileResult takeLock(const std::wstring& path, HANDLE& lock) {
    const std::wstring name = path + std::wstring(LOCK_SUFFIX);
    lock = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (lock != INVALID_HANDLE_VALUE) return {};
    const DWORD error = GetLastError();
    return error == ERROR_SHARING_VIOLATION ? FileResult{FileOutcome::Held, {}} : failure(error);
}

bool isTemporaryName(std::wstring_view name, std::wstring_view prefix) {
    return name.size() > prefix.size() && name.starts_with(prefix) &&
           name.substr(prefix.size()).find_first_not_of(TEMPORARY_NUMBER_CHARACTERS) == std::wstring_view::npos;
}

// Temporary files that a quiz ended during a save left behind. Only the lock's holder saves, so
// none of them is in use.
void removeStaleTemporaries(const std::wstring& path) {
    const std::wstring folder = folderOf(path);
    const std::wstring prefix = path.substr(folder.size()) + std::wstring(TEMPORARY_SUFFIX);
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW((path + std::wstring(TEMPORARY_SUFFIX) + L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
            isTemporaryName(found.cFileName, prefix)) {
            DeleteFileW((folder + found.cFileName).c_str());
        }
    } while (FindNextFileW(search, &found) != 0);
    FindClose(search);
}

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

// A fresh temporary file beside the file: made new, never one that was there before.
HANDLE makeTemporary(const std::wstring& path, std::wstring& temporary) {
    static DWORD made = 0;
    for (int tried = 0; tried < TEMPORARY_NAMES_TRIED; ++tried) {
        temporary = path + std::wstring(TEMPORARY_SUFFIX) + std::to_wstring(GetCurrentProcessId()) + L"-" +
                    std::to_wstring(++made);
        HANDLE saved =
            CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (saved != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return saved;
    }
    return INVALID_HANDLE_VALUE;
}

bool moveOver(const std::wstring& from, const std::wstring& to) {
    for (int tried = 1;; ++tried) {
        if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0) return true;
        const DWORD error = GetLastError();
        if (tried == RENAME_TRIES || std::ranges::find(PASSING_ERRORS, error) == PASSING_ERRORS.end()) return false;
        Sleep(RENAME_PAUSE_MS);
    }
}

}  // namespace

FileResult holdFile(const std::string& path, HeldFile& file) {
    std::wstring found;
    HANDLE lock = INVALID_HANDLE_VALUE;
    FileResult result = findFile(path, found);
    if (result.outcome == FileOutcome::Done) result = trySave(found);
    if (result.outcome == FileOutcome::Done) result = takeLock(found, lock);
    if (result.outcome != FileOutcome::Done) return result;
    HANDLE opened = CreateFileW(found.c_str(), GENERIC_READ | GENERIC_WRITE, SHARE_ALL, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        CloseHandle(lock);
        return failure(error);
    }
    CloseHandle(opened);
    file.path = narrow(found);
    file.lockHandle = handleValue(lock);
    removeStaleTemporaries(found);
    return {};
}

FileResult readHeldFile(const HeldFile& file, size_t limit, std::string& contents) {
    contents.clear();
    HANDLE opened = CreateFileW(widen(file.path).c_str(), GENERIC_READ, SHARE_ALL, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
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
    const std::wstring path = widen(file.path);
    std::wstring temporary;
    HANDLE saved = makeTemporary(path, temporary);
    if (saved == INVALID_HANDLE_VALUE) return failure(GetLastError());
    bool done = writeAll(saved, contents) && FlushFileBuffers(saved) != 0;
    DWORD error = done ? ERROR_SUCCESS : GetLastError();
    CloseHandle(saved);
    done = done && moveOver(temporary, path);
    if (done) return {};
    if (error == ERROR_SUCCESS) error = GetLastError();
    DeleteFileW(temporary.c_str());
    return failure(error);
}

}  // namespace platform

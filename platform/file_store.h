// A file that this process alone writes while it runs, and whose saves are whole: the progress
// file. Held, it carries a lock that other processes holding the same file are refused; a save
// writes a temporary file beside it (FILE.tmp), flushes it to the disk and renames it over the
// file, so a crash or a power cut leaves the old contents or the new ones, never a mix.
//
// POSIX: a write lock (fcntl) on the file itself; a save locks the temporary file before the
// rename, so the name is never without a holder. Windows: the lock is FILE.lock, open without
// sharing and deleted when closed, however the process ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

enum class FileOutcome {
    Done,
    Held,      // another process holds the file
    TooLarge,  // larger than the limit it was read with
    Failed,    // the system refused: `reason` says why
};

struct FileResult {
    FileOutcome outcome = FileOutcome::Done;
    std::string reason;  // the system's text for the error, when Failed
};

struct HeldFile {
    std::string path;
    intptr_t handle = -1;      // the open file (POSIX: its descriptor, which carries the lock)
    intptr_t lockHandle = -1;  // Windows: the open lock file
};

// Opens the file, made empty when it does not exist, and takes its lock.
FileResult holdFile(const std::string& path, HeldFile& file);
// The whole contents, refused when larger than `limit` bytes.
FileResult readHeldFile(const HeldFile& file, size_t limit, std::string& contents);
// Replaces the contents as a whole; the lock stays held.
FileResult saveHeldFile(HeldFile& file, std::string_view contents);

}  // namespace platform

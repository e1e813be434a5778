// A file that this process alone writes while it runs, and whose saves are whole: the progress
// file. A link given as the file is followed, and the file it leads to is the one held and saved.
// Held, the file carries a lock, FILE.lock beside it, that saves never replace: another process
// holding the same file is refused. A save writes a temporary file of a fresh name beside the
// file (FILE.saving.XXXXXX), never through a name that was there before, flushes it to the disk and
// renames it over the file, so a crash or a power cut leaves the old contents or the new ones,
// never a mix. The saved file keeps the old one's owner, group and permissions where the system
// lets the saver give them, set-user-ID and set-group-ID aside.
//
// POSIX: a write lock (fcntl) on FILE.lock, which stays beside the file once made. Windows:
// FILE.lock is named after the file's final path, open without sharing and deleted when closed,
// however the process ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

enum class FileOutcome {
    Done,
    Held,        // another process holds the file
    TooLarge,    // larger than the limit it was read with
    CannotSave,  // a save would be refused (a folder that cannot be written): `reason` says why
    Failed,      // the system refused: `reason` says why
};

// The reason given for a name that is no regular file: a folder, a device, a pipe.
constexpr std::string_view NOT_A_REGULAR_FILE = "not a regular file";

struct FileResult {
    FileOutcome outcome = FileOutcome::Done;
    std::string reason;  // the system's text for the error, when CannotSave or Failed
};

struct HeldFile {
    std::string path;          // the file itself, its links followed: saves are made beside it
    intptr_t handle = -1;      // POSIX: the open file, read at the start and the model of each save
    intptr_t lockHandle = -1;  // the open lock file
};

// Takes the file's lock and opens the file, made empty when it does not exist. A trial of what a
// save needs comes first, before anything is made: a file that could not be saved is refused.
FileResult holdFile(const std::string& path, HeldFile& file);
// The whole contents, refused when larger than `limit` bytes.
FileResult readHeldFile(const HeldFile& file, size_t limit, std::string& contents);
// Replaces the contents as a whole; the lock stays held.
FileResult saveHeldFile(HeldFile& file, std::string_view contents);

}  // namespace platform

// The held file on POSIX: a write lock on FILE.lock, a save renamed over the file.
#include "platform/file_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <system_error>

namespace platform {
namespace {

constexpr mode_t NEW_FILE_MODE = 0666;  // less the umask, as for any file a program makes
// A save keeps the permission bits; set-user-ID and set-group-ID would give a file of progress
// text the rights of its owner.
constexpr mode_t KEPT_MODE_BITS = 01777;
constexpr mode_t LOCK_MODE_BITS = 0666;
constexpr int LINKS_FOLLOWED_MAX = 40;  // as many as the system itself follows in a path
constexpr std::string_view LOCK_SUFFIX = ".lock";
// A temporary file is FILE.saving. and six letters or digits that mkostemp chooses: a name that no
// one gives a file of their own, so that one left behind can be known and removed.
constexpr std::string_view TEMPORARY_SUFFIX = ".saving.";
constexpr std::string_view TEMPORARY_UNIQUE = "XXXXXX";

// The file a path leads to, and what it was when looked at; `exists` is false for a file that
// is yet to be made.
struct FileTarget {
    std::string path;
    bool exists = false;
    struct stat status {};
};

FileResult failure(int error) { return {FileOutcome::Failed, std::generic_category().message(error)}; }

FileResult cannotSave(int error) { return {FileOutcome::CannotSave, std::generic_category().message(error)}; }

bool failed(const FileResult& result) { return result.outcome != FileOutcome::Done; }

// An exclusive lock that does not wait.
bool lockWhole(int fd) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    return fcntl(fd, F_SETLK, &lock) == 0;
}

// The path of the folder that holds `path`, with its closing slash; empty for the current folder.
std::string folderPart(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string folderOf(const std::string& path) {
    const std::string folder = folderPart(path);
    return folder.empty() ? "." : folder;
}

bool sameEntry(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_ctim.tv_sec == b.st_ctim.tv_sec &&
           a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// A link is followed only when the user running the program, root or the owner of its folder
// made it: anyone else who may write to the folder could otherwise point the saves at any file
// of the user's.
bool trustedLink(const struct stat& link, const std::string& path) {
    if (link.st_uid == geteuid() || link.st_uid == 0) return true;
    struct stat folder {};
    return ::stat(folderOf(path).c_str(), &folder) == 0 && folder.st_uid == link.st_uid;
}

// Where a link leads, read while it is the link that was looked at.
FileResult readLink(FileTarget& target) {
    std::string pointed(PATH_MAX, '\0');
    const ssize_t length = ::readlink(target.path.c_str(), pointed.data(), pointed.size());
    if (length < 0) return failure(errno);
    if (static_cast<size_t>(length) == pointed.size()) return failure(ENAMETOOLONG);
    struct stat again {};
    if (::lstat(target.path.c_str(), &again) != 0 || !sameEntry(again, target.status)) return failure(EAGAIN);
    pointed.resize(static_cast<size_t>(length));
    target.path = pointed.starts_with('/') ? pointed : folderPart(target.path) + pointed;
    return {};
}

// Follows the links that `path` names to the file at their end, which a dangling link names too.
FileResult followLinks(const std::string& path, FileTarget& target) {
    target.path = path;
    for (int followed = 0; followed <= LINKS_FOLLOWED_MAX; ++followed) {
        if (::lstat(target.path.c_str(), &target.status) != 0) {
            target.exists = false;
            return errno == ENOENT ? FileResult{} : failure(errno);
        }
        target.exists = true;
        if (!S_ISLNK(target.status.st_mode)) return {};
        if (!trustedLink(target.status, target.path)) {
            return {FileOutcome::Failed, "a link that another user made, not followed"};
        }
        if (FileResult read = readLink(target); failed(read)) return read;
    }
    return failure(ELOOP);
}

// What a save needs: a folder in which a temporary file can be made and renamed, and a file that
// may be replaced. In a folder with the sticky bit only the file's owner, the folder's owner or
// root may replace it.
FileResult trySave(const FileTarget& target) {
    const std::string folder = folderOf(target.path);
    if (faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return cannotSave(errno);
    if (!target.exists) return {};
    if (faccessat(AT_FDCWD, target.path.c_str(), W_OK, AT_EACCESS) != 0) return cannotSave(errno);
    struct stat folderStatus {};
    if (::stat(folder.c_str(), &folderStatus) != 0) return cannotSave(errno);
    const uid_t user = geteuid();
    const bool mayReplace = (folderStatus.st_mode & S_ISVTX) == 0 || target.status.st_uid == user ||
                            folderStatus.st_uid == user || user == 0;
    return mayReplace ? FileResult{} : cannotSave(EPERM);
}

// Gives a file this process made the owner and group of `model` where the system lets it (root
// may give a file to anyone, others only a group of their own), and then the permissions `mode`.
bool takeOwnership(int fd, const struct stat& model, mode_t mode) {
    struct stat made {};
    if (fstat(fd, &made) != 0) return false;
    // A saver who may give it neither keeps the file as their own, as any file they write.
    [[maybe_unused]] const bool owned = (made.st_uid == model.st_uid && made.st_gid == model.st_gid) ||
                                        fchown(fd, model.st_uid, model.st_gid) == 0 ||
                                        fchown(fd, static_cast<uid_t>(-1), model.st_gid) == 0;
    return (made.st_mode & 07777) == mode || fchmod(fd, mode) == 0;
}

// FILE.lock is opened without following a link or truncating, and is never removed: a holder
// could not remove it without a moment in which a newcomer locks a file that is no longer there
// while a third makes a new one. Made, it takes the file's owner, group and permissions, so that
// whoever may save the file may lock it later.
int openLock(const std::string& name, mode_t mode, bool& made) {
    const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    made = fd >= 0;
    if (fd >= 0 || errno != EEXIST) return fd;
    return ::open(name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
}

FileResult takeLock(const FileTarget& target, HeldFile& file) {
    const mode_t mode = target.exists ? target.status.st_mode & LOCK_MODE_BITS : NEW_FILE_MODE;
    bool made = false;
    const int fd = openLock(target.path + std::string(LOCK_SUFFIX), mode, made);
    if (fd < 0) return {FileOutcome::Failed, "its lock file: " + std::generic_category().message(errno)};
    file.lockHandle = fd;
    struct stat lock {};
    if (fstat(fd, &lock) != 0) return failure(errno);
    if (!S_ISREG(lock.st_mode) || lock.st_nlink != 1) return {FileOutcome::Failed, "its lock file is not a plain file"};
    if (made && target.exists && !takeOwnership(fd, target.status, mode)) return failure(errno);
    if (lockWhole(fd)) return {};
    const int error = errno;
    return error == EACCES || error == EAGAIN ? FileResult{FileOutcome::Held, {}} : failure(error);
}

// O_NONBLOCK keeps a FIFO put there since the trial from stalling the start; it is refused as no
// regular file.
FileResult openFile(const FileTarget& target, HeldFile& file) {
    const int fd = ::open(target.path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, NEW_FILE_MODE);
    if (fd < 0) return failure(errno);
    file.handle = fd;
    struct stat opened {};
    if (fstat(fd, &opened) != 0) return failure(errno);
    if (!S_ISREG(opened.st_mode)) return {FileOutcome::Failed, std::string(NOT_A_REGULAR_FILE)};
    file.path = target.path;
    return {};
}

bool isTemporaryName(std::string_view name, std::string_view prefix) {
    if (!name.starts_with(prefix) || name.size() != prefix.size() + TEMPORARY_UNIQUE.size()) return false;
    return std::ranges::all_of(name.substr(prefix.size()), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

// Temporary files that a quiz ended during a save left behind: regular files of the user's own
// named as one. Only the lock's holder saves, so none of them is in use.
void removeStaleTemporaries(const std::string& path) {
    DIR* folder = opendir(folderOf(path).c_str());
    if (folder == nullptr) return;
    const std::string prefix = path.substr(folderPart(path).size()) + std::string(TEMPORARY_SUFFIX);
    // The program has one thread while it starts.
    while (const dirent* entry = readdir(folder)) {  // NOLINT(concurrency-mt-unsafe)
        struct stat found {};
        if (isTemporaryName(entry->d_name, prefix) &&
            fstatat(dirfd(folder), entry->d_name, &found, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(found.st_mode) &&
            found.st_uid == geteuid()) {
            (void)unlinkat(dirfd(folder), entry->d_name, 0);
        }
    }
    closedir(folder);
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = EIO;  // a write that takes nothing would never end
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// The rename is on the disk once the folder is.
bool syncFolder(const std::string& path) {
    const int fd = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = fsync(fd) == 0;
    ::close(fd);
    return synced;
}

void closeHeld(HeldFile& file) {
    if (file.handle >= 0) ::close(static_cast<int>(file.handle));
    if (file.lockHandle >= 0) ::close(static_cast<int>(file.lockHandle));
    file = HeldFile{};
}

}  // namespace

FileResult holdFile(const std::string& path, HeldFile& file) {
    FileTarget target;
    FileResult result = followLinks(path, target);
    if (!failed(result) && target.exists && !S_ISREG(target.status.st_mode)) {
        result = {FileOutcome::Failed, std::string(NOT_A_REGULAR_FILE)};
    }
    if (!failed(result)) result = trySave(target);
    if (!failed(result)) result = takeLock(target, file);
    if (!failed(result)) result = openFile(target, file);
    if (failed(result)) {
        closeHeld(file);
        return result;
    }
    removeStaleTemporaries(file.path);
    return {};
}

FileResult readHeldFile(const HeldFile& file, size_t limit, std::string& contents) {
    const int fd = static_cast<int>(file.handle);
    contents.clear();
    std::string chunk(limit + 1, '\0');
    size_t done = 0;
    while (done <= limit) {
        const ssize_t n = ::pread(fd, chunk.data() + done, chunk.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return failure(errno);
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    if (done > limit) return {FileOutcome::TooLarge, {}};
    contents.assign(chunk, 0, done);
    return {};
}

// The temporary file is made with O_EXCL under a fresh name, readable by its maker alone until it
// takes the old file's owner and permissions: no name put there before is followed or truncated.
FileResult saveHeldFile(HeldFile& file, std::string_view contents) {
    std::string temporary = file.path + std::string(TEMPORARY_SUFFIX) + std::string(TEMPORARY_UNIQUE);
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return failure(errno);
    struct stat held {};
    const bool saved = fstat(static_cast<int>(file.handle), &held) == 0 &&
                       takeOwnership(fd, held, held.st_mode & KEPT_MODE_BITS) && writeAll(fd, contents) &&
                       fsync(fd) == 0 && ::rename(temporary.c_str(), file.path.c_str()) == 0;
    if (!saved) {
        const int error = errno;
        ::close(fd);
        (void)::unlink(temporary.c_str());
        return failure(error);
    }
    ::close(static_cast<int>(file.handle));
    file.handle = fd;
    // The new contents are whole either way; a folder that cannot be synced leaves the rename to
    // the system's own flush, and the save is still reported as failed.
    if (!syncFolder(file.path)) return failure(errno);
    return {};
}

}  // namespace platform

// The held file on POSIX: a write lock on the file, a save renamed over it.
#include "platform/file_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace platform {
namespace {

constexpr mode_t NEW_FILE_MODE = 0666;  // less the umask, as for any file a program makes

FileResult failure(int error) { return {FileOutcome::Failed, std::generic_category().message(error)}; }

// An exclusive lock that does not wait.
bool lockWhole(int fd) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    return fcntl(fd, F_SETLK, &lock) == 0;
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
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

}  // namespace

// O_NONBLOCK keeps a FIFO of that name from stalling the start; it is refused as no regular file.
FileResult holdFile(const std::string& path, HeldFile& file) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_CLOEXEC, NEW_FILE_MODE);
    if (fd < 0) return failure(errno);
    struct stat opened {};
    if (fstat(fd, &opened) != 0) {
        const int error = errno;
        ::close(fd);
        return failure(error);
    }
    if (!S_ISREG(opened.st_mode)) {
        ::close(fd);
        return {FileOutcome::Failed, "not a regular file"};
    }
    if (!lockWhole(fd)) {
        const int error = errno;
        ::close(fd);
        if (error == EACCES || error == EAGAIN) return {FileOutcome::Held, {}};
        return failure(error);
    }
    // A holder may have renamed a save over the name between the open and the lock: what was
    // locked is then an old file, and the name is still held.
    struct stat named {};
    if (::stat(path.c_str(), &named) != 0 || !sameFile(opened, named)) {
        ::close(fd);
        return {FileOutcome::Held, {}};
    }
    file.path = path;
    file.handle = fd;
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

FileResult saveHeldFile(HeldFile& file, std::string_view contents) {
    const std::string temporary = file.path + ".tmp";
    const int fd = ::open(temporary.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, NEW_FILE_MODE);
    if (fd < 0) return failure(errno);
    struct stat held {};
    const bool saved = fstat(static_cast<int>(file.handle), &held) == 0 && fchmod(fd, held.st_mode & 07777) == 0 &&
                       lockWhole(fd) && writeAll(fd, contents) && fsync(fd) == 0 &&
                       ::rename(temporary.c_str(), file.path.c_str()) == 0;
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

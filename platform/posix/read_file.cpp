// A file read whole on POSIX: opened for reading alone, and read as a held file is.
#include "platform/read_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace platform {

// O_NONBLOCK keeps a FIFO of that name from stalling the start; it is refused as no regular file.
FileResult readFile(const std::string& path, size_t limit, std::string& contents) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return {FileOutcome::Failed, std::generic_category().message(errno)};
    struct stat opened {};
    FileResult result;
    if (fstat(fd, &opened) != 0) {
        result = {FileOutcome::Failed, std::generic_category().message(errno)};
    } else if (!S_ISREG(opened.st_mode)) {
        result = {FileOutcome::Failed, "not a regular file"};
    } else {
        result = readHeldFile(HeldFile{path, fd}, limit, contents);
    }
    ::close(fd);
    return result;
}

}  // namespace platform

// A file read whole on Windows: opened for reading, sharing it with any writer, and read as a held
// file is.
#include "platform/read_file.h"

#include <windows.h>

#include "platform/windows/standard_streams.h"
#include "platform/windows/wide_text.h"

namespace platform {

// The path is the program's UTF-8, as every argument is.
FileResult readFile(const std::string& path, size_t limit, std::string& contents) {
    HANDLE opened =
        CreateFileW(widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened == INVALID_HANDLE_VALUE) return {FileOutcome::Failed, errorText(GetLastError())};
    FileResult result{FileOutcome::Failed, "not a regular file"};
    if (GetFileType(opened) == FILE_TYPE_DISK) {
        result = readHeldFile(HeldFile{path, reinterpret_cast<intptr_t>(opened)}, limit, contents);
    }
    CloseHandle(opened);
    return result;
}

}  // namespace platform

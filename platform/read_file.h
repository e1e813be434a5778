// A file read whole without holding it or making it: a deck file, or a progress file that is only
// looked at.
#pragma once

#include <cstddef>
#include <string>

#include "platform/file_store.h"

namespace platform {

// The whole contents of an existing regular file, refused when larger than `limit` bytes.
FileResult readFile(const std::string& path, size_t limit, std::string& contents);

}  // namespace platform

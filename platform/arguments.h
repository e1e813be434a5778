// The program's arguments as UTF-8 text, on every platform.
#pragma once

#include <string>
#include <vector>

namespace platform {

// POSIX: the arguments main was given, as they are. Windows: read again from the wide command
// line, since main's were turned into the ANSI code page, which cannot hold every name.
std::vector<std::string> programArguments(int argc, char** argv);

}  // namespace platform

// A wide command line split into its arguments.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The arguments as the C runtime splits a command line for main: the program's name first.
std::vector<std::wstring> splitCommandLine(std::wstring_view line);

}  // namespace platform

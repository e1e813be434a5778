// What the program says on standard error about the names the user gave it: options, arguments,
// file names and the words of a progress file.
#pragma once

#include <string>
#include <string_view>

// The name as a message may show it: control characters and bytes that are not UTF-8 text are
// written as escapes (\e, \x07), so that no name the user gave can work the terminal, and a very
// long name is cut down to its start and its end around a marker that says how much is left out.
std::string printableName(std::string_view name);

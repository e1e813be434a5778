// The arguments on Windows, read from the wide command line and split as the C runtime splits
// main's, so that every name the user can type arrives whole, in UTF-8.
#include "platform/arguments.h"

#include <windows.h>

#include <algorithm>

#include "platform/windows/command_line_split.h"
#include "platform/windows/wide_text.h"

namespace platform {
namespace {

constexpr std::wstring_view BLANKS = L" \t";

bool isBlank(wchar_t c) { return BLANKS.find(c) != std::wstring_view::npos; }

// The program's name ends at the first blank or, quoted, at the closing quotation mark; it has no
// escapes.
std::wstring readProgramName(std::wstring_view line, size_t& i) {
    if (line.starts_with(L'"')) {
        i = std::min(line.find(L'"', 1), line.size());
        std::wstring name(line.substr(1, i - 1));
        if (i < line.size()) ++i;
        return name;
    }
    i = std::min(line.find_first_of(BLANKS), line.size());
    return std::wstring(line.substr(0, i));
}

// Backslashes are themselves unless a quotation mark follows them: then each pair gives one, and
// an odd one left over makes the mark a character. A mark of its own opens or closes a quoted
// part, in which blanks belong to the argument and two marks give one.
std::wstring readArgument(std::wstring_view line, size_t& i) {
    std::wstring argument;
    bool quoted = false;
    while (i < line.size() && (quoted || !isBlank(line[i]))) {
        const size_t backslashes = std::min(line.find_first_not_of(L'\\', i), line.size()) - i;
        i += backslashes;
        const bool mark = i < line.size() && line[i] == L'"';
        argument.append(mark ? backslashes / 2 : backslashes, L'\\');
        if (!mark) {
            if (backslashes == 0) argument += line[i++];
        } else if (backslashes % 2 == 1) {
            argument += line[i++];
        } else if (quoted && line.substr(i).starts_with(L"\"\"")) {
            argument += L'"';
            i += 2;
        } else {
            quoted = !quoted;
            ++i;
        }
    }
    return argument;
}

}  // namespace

std::vector<std::wstring> splitCommandLine(std::wstring_view line) {
    size_t i = 0;
    std::vector<std::wstring> arguments{readProgramName(line, i)};
    for (;;) {
        i = std::min(line.find_first_not_of(BLANKS, i), line.size());
        if (i == line.size()) return arguments;
        arguments.push_back(readArgument(line, i));
    }
}

std::vector<std::string> programArguments(int, char**) {
    std::vector<std::string> arguments;
    for (const std::wstring& argument : splitCommandLine(GetCommandLineW())) arguments.push_back(narrow(argument));
    return arguments;
}

}  // namespace platform

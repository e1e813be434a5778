// The lines of a text that a person writes (a progress file, a deck file), read one by one.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

struct LineFault {
    int line = 0;       // 1-based
    std::string fault;  // empty when every line was read
};

// Hands each line, without its line end (LF or CR LF), to readLine, which gives the line's fault
// or the empty text; stops at the first fault.
template <typename ReadLine>
LineFault readLines(std::string_view text, ReadLine&& readLine) {
    int lineNumber = 0;
    for (size_t start = 0; start < text.size();) {
        const size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = text.substr(start, end - start);
        if (line.ends_with('\r')) line.remove_suffix(1);
        start = end + 1;
        ++lineNumber;
        std::string fault = readLine(line);
        if (!fault.empty()) return {lineNumber, std::move(fault)};
    }
    return {};
}

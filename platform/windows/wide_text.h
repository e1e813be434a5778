// UTF-8, the program's own text, and the UTF-16 of the wide Windows calls.
#pragma once

#include <string>
#include <string_view>

namespace platform {

std::wstring widen(std::string_view text);
std::string narrow(std::wstring_view text);
// The text in the system's code page (ANSI), as a Windows command writes it to a file or a pipe;
// a character the code page lacks becomes its default character.
std::string inSystemCodePage(std::wstring_view text);

}  // namespace platform

// Conversions between UTF-8 and UTF-16 with the system's own calls.
#include "platform/windows/wide_text.h"

#include <windows.h>

namespace platform {

std::wstring widen(std::string_view text) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    std::wstring wide(static_cast<size_t>(MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0)), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), static_cast<int>(wide.size()));
    return wide;
}

namespace {

std::string inCodePage(UINT codePage, std::wstring_view text) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    std::string bytes(
        static_cast<size_t>(WideCharToMultiByte(codePage, 0, text.data(), size, nullptr, 0, nullptr, nullptr)), '\0');
    WideCharToMultiByte(codePage, 0, text.data(), size, bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr);
    return bytes;
}

}  // namespace

std::string narrow(std::wstring_view text) { return inCodePage(CP_UTF8, text); }

std::string inSystemCodePage(std::wstring_view text) { return inCodePage(CP_ACP, text); }

}  // namespace platform

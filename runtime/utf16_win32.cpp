#include "utf16.h"

#include <windows.h>

#include <limits>
#include <stdexcept>

namespace flinear {

namespace {

// The conversion functions count in int; a longer text is not one that a
// control, a dialog or a command line could hold anyway.
int checked_length(std::size_t length) {
    if (length > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        throw std::length_error("text too long for Windows");
    return static_cast<int>(length);
}

}  // namespace

std::wstring to_utf16(std::string_view utf8) {
    if (utf8.empty()) return {};
    const int length = checked_length(utf8.size());
    const int wide = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
    std::wstring result(static_cast<std::size_t>(wide), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, result.data(), wide);
    return result;
}

std::string to_utf8(std::wstring_view utf16) {
    if (utf16.empty()) return {};
    const int length = checked_length(utf16.size());
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), length, nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), length, result.data(), bytes, nullptr, nullptr);
    return result;
}

}  // namespace flinear

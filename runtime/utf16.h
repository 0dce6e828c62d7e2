// Texts cross between the program (UTF-8) and the wide-character
// interfaces of Windows (UTF-16) here: window texts, resource names, paths
// and command-line arguments.
#pragma once

#include <string>
#include <string_view>

namespace flinear {

std::wstring to_utf16(std::string_view utf8);
std::string to_utf8(std::wstring_view utf16);

}  // namespace flinear

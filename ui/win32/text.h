// Texts cross between the component layer (UTF-8) and Windows (UTF-16)
// here.
#pragma once

#include <string>
#include <string_view>

namespace ui::win32 {

std::wstring to_utf16(std::string_view utf8);
std::string to_utf8(std::wstring_view utf16);

}  // namespace ui::win32

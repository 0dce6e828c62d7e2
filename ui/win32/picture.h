// Pictures stored as PNG, turned into what Win32 controls draw.
#pragma once

#include <windows.h>

#include <string_view>

namespace ui::win32 {

// An icon of the PNG `bytes`, its alpha channel kept; nullptr when the
// bytes are no picture. The caller destroys it (DestroyIcon).
HICON icon_from_png(std::string_view bytes);

}  // namespace ui::win32

#include "picture.h"

namespace ui::win32 {

HICON icon_from_png(std::string_view bytes) {
    // An icon image may be a whole PNG file (since Windows Vista), which
    // the system decodes with its alpha channel; the size is the picture's.
    auto* data = reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data()));
    return CreateIconFromResourceEx(data, static_cast<DWORD>(bytes.size()), TRUE, 0x00030000, 0, 0, LR_DEFAULTCOLOR);
}

}  // namespace ui::win32

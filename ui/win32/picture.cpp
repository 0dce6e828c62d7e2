#include "picture.h"

// GDI+ decodes the PNG; its headers need min and max from windows.h.
#include <objidl.h>
#include <shlwapi.h>
#include <gdiplus.h>

namespace ui::win32 {

HICON icon_from_png(std::string_view bytes) {
    namespace gdip = Gdiplus::DllExports;
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) return nullptr;
    HICON icon = nullptr;
    if (IStream* stream = SHCreateMemStream(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()))) {
        Gdiplus::GpBitmap* bitmap = nullptr;
        if (gdip::GdipCreateBitmapFromStream(stream, &bitmap) == Gdiplus::Ok) {
            if (gdip::GdipCreateHICONFromBitmap(bitmap, &icon) != Gdiplus::Ok) icon = nullptr;
            gdip::GdipDisposeImage(bitmap);
        }
        stream->Release();
    }
    Gdiplus::GdiplusShutdown(token);
    return icon;
}

}  // namespace ui::win32

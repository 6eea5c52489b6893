// Bitmaps on Windows: BITMAP resources of the module (ModuleResources.hpp),
// loaded by number through its instance handle. GDI expands them from
// whatever depth they have (16 or 256 colours) into 32-bit pixels, which is
// the PixelImage layout.
#include <windows.h>

#include "gui/ModuleResources.hpp"
#include "gui/internal/SystemBitmaps.hpp"

namespace gui::internal {
namespace {

// The pixels of bitmap as a 32-bit top-down image, or null.
std::unique_ptr<PixelImage> pixelsOf(HBITMAP bitmap)
{
    BITMAP description{};
    if (GetObjectW(bitmap, sizeof description, &description) == 0)
        return nullptr;
    std::unique_ptr<PixelImage> image =
        PixelImage::create(description.bmWidth, description.bmHeight);
    if (image == nullptr)
        return nullptr;
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = description.bmWidth;
    format.bmiHeader.biHeight = -description.bmHeight;  // top-down, as PixelImage
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    HDC screen = GetDC(nullptr);
    const int rows = GetDIBits(screen, bitmap, 0, UINT(description.bmHeight), image->getPixels(),
                               &format, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    if (rows != description.bmHeight)
        return nullptr;
    return image;
}

}  // namespace

std::unique_ptr<PixelImage> loadBitmapResource(int32_t resourceId)
{
    if (resourceId <= 0 || resourceId > 0xFFFF)
        return nullptr;
    HINSTANCE module = static_cast<HINSTANCE>(getModuleInstance());
    // A DIB section keeps the resource's own colours; a device-dependent
    // bitmap would take the screen's depth first.
    HANDLE loaded =
        LoadImageW(module, MAKEINTRESOURCEW(resourceId), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
    if (loaded == nullptr)
        return nullptr;
    HBITMAP bitmap = static_cast<HBITMAP>(loaded);
    std::unique_ptr<PixelImage> image = pixelsOf(bitmap);
    DeleteObject(bitmap);
    return image;
}

}  // namespace gui::internal

// Decoding the module's bitmaps into PixelImages, the system's part of
// CBitmap: on Linux PNG bytes compiled into the module, decoded with cairo
// (SystemBitmapsCairo.cpp); on Windows BITMAP resources of the module,
// loaded and converted by GDI (SystemBitmapsWin32.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "gui/PixelImage.hpp"

namespace gui::internal {

// Bitmap resourceId of the module that links the kit (ModuleResources.hpp),
// at scale 1 and without alpha unless the image has some; null for an
// unknown number or an image that cannot be decoded.
std::unique_ptr<PixelImage> loadBitmapResource(int32_t resourceId);

#if !defined(_WIN32)
// The image of a PNG file; null for bytes that are not one.
std::unique_ptr<PixelImage> decodePng(const unsigned char* bytes, std::size_t size);
#endif

}  // namespace gui::internal

// A bitmap of the kit: an image decoded once, shared by reference count
// between the objects that show it (a new bitmap has one reference; see
// CReferenceCounter). Loaded by resource number from the module that links
// the kit (ModuleResources.hpp): on Linux its compiled-in PNG images, on
// Windows its BITMAP resources.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "gui/CReferenceCounter.hpp"
#include "gui/CRect.hpp"
#include "gui/PixelImage.hpp"

namespace gui {

class CDrawContext;

class CBitmap : public CReferenceCounter {
public:
    // An unknown number or an image that cannot be decoded give a bitmap
    // that is not loaded: 0 x 0, and drawing it paints nothing.
    explicit CBitmap(int32_t resourceId);
#if !defined(_WIN32)
    // From the bytes of a PNG file, the form a Linux module keeps its
    // bitmaps in.
    CBitmap(const unsigned char* pngBytes, std::size_t size);
#endif
    ~CBitmap() override;

    bool isLoaded() const
    {
        return image != nullptr;
    }
    int32_t getResourceId() const
    {
        return resourceId;
    }
    int32_t getWidth() const
    {
        return width;
    }
    int32_t getHeight() const
    {
        return height;
    }

    // Paints the bitmap's pixels, from offset on, into rect.
    void draw(CDrawContext* context, const CRect& rect, const CPoint& offset = CPoint(0, 0));
    // As draw, but pixels of kTransparentCColor (magenta) are left out.
    void drawTransparent(CDrawContext* context, const CRect& rect,
                         const CPoint& offset = CPoint(0, 0));

    // The decoded image (scale 1), null when not loaded.
    const PixelImage* getImage() const
    {
        return image.get();
    }

private:
    void takeImage(std::unique_ptr<PixelImage> decoded);
    bool makeMaskedImage();

    int32_t resourceId = -1;
    std::unique_ptr<PixelImage> image;
    std::unique_ptr<PixelImage> maskedImage;  // with alpha, for drawTransparent, made on first use
    int32_t width = 0;
    int32_t height = 0;
};

}  // namespace gui

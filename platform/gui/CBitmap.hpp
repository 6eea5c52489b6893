// A bitmap of the kit: a PNG image decoded once, shared by reference count
// between the objects that show it (a new bitmap has one reference; see
// CReferenceCounter). Loaded by resource number from the module's
// compiled-in images (ModuleResources.hpp) or from PNG bytes.
#pragma once

#include <cairo.h>

#include <cstddef>
#include <cstdint>

#include "gui/CReferenceCounter.hpp"
#include "gui/CRect.hpp"

namespace gui {

class CDrawContext;

class CBitmap : public CReferenceCounter {
public:
    // An unknown number or undecodable bytes give a bitmap that is not
    // loaded: 0 x 0, and drawing it paints nothing.
    explicit CBitmap(int32_t resourceId);
    CBitmap(const unsigned char* pngBytes, std::size_t size);
    ~CBitmap() override;

    bool isLoaded() const { return image != nullptr; }
    int32_t getResourceId() const { return resourceId; }
    int32_t getWidth() const { return width; }
    int32_t getHeight() const { return height; }

    // Paints the bitmap's pixels, from offset on, into rect.
    void draw(CDrawContext* context, const CRect& rect, const CPoint& offset = CPoint(0, 0));
    // As draw, but pixels of kTransparentCColor (magenta) are left out.
    void drawTransparent(CDrawContext* context, const CRect& rect,
                         const CPoint& offset = CPoint(0, 0));

    // The decoded image (RGB24), null when not loaded.
    cairo_surface_t* getImage() const { return image; }

private:
    void decode(const unsigned char* pngBytes, std::size_t size);
    bool makeMaskedImage();

    int32_t resourceId = -1;
    cairo_surface_t* image = nullptr;
    cairo_surface_t* maskedImage = nullptr;  // ARGB copy for drawTransparent, made on first use
    int32_t width = 0;
    int32_t height = 0;
};

}  // namespace gui

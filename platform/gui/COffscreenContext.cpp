#include "gui/COffscreenContext.hpp"

#include "gui/CFrame.hpp"

namespace gui {
namespace {

// At the frame's scale, so that copies to and from the frame keep every
// device pixel.
cairo_surface_t* createImage(const CFrame* frame, int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0)
        return nullptr;
    const int32_t scale = frame != nullptr ? frame->getScale() : 1;
    cairo_surface_t* image =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, width * scale, height * scale);
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(image);
        return nullptr;
    }
    cairo_surface_set_device_scale(image, scale, scale);
    return image;
}

}  // namespace

COffscreenContext::COffscreenContext(CFrame* frame, int32_t width, int32_t height,
                                     const CColor& background)
    : COffscreenContext(frame, createImage(frame, width, height), width, height, background)
{}

COffscreenContext::COffscreenContext(CFrame* frame, cairo_surface_t* image, int32_t width,
                                     int32_t height, const CColor& background)
    : CDrawContext(frame, image), image(image), width(width), height(height)
{
    setFillColor(background);
    fillRect(CRect(0, 0, width, height));
}

COffscreenContext::~COffscreenContext()
{
    // The base's cairo context goes first, in the base destructor; the image
    // must outlive it, so only a reference is dropped here and cairo frees
    // the image with the last one.
    if (image != nullptr)
        cairo_surface_destroy(image);
}

void COffscreenContext::copyFrom(CDrawContext* source, const CRect& sourceRect,
                                 const CPoint& destOffset)
{
    if (source == nullptr || !isValid())
        return;
    const CRect destRect(destOffset.x, destOffset.y, destOffset.x + sourceRect.width(),
                         destOffset.y + sourceRect.height());
    paintSurface(source->getTargetSurface(), destRect, CPoint(sourceRect.left, sourceRect.top));
}

void COffscreenContext::copyTo(CDrawContext* destination, const CRect& destRect,
                               const CPoint& sourceOffset)
{
    if (destination == nullptr || !isValid())
        return;
    destination->paintSurface(getTargetSurface(), destRect, sourceOffset);
}

}  // namespace gui

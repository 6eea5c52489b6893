#include "gui/COffscreenContext.hpp"

#include "gui/CFrame.hpp"

namespace gui {
namespace {

// At the frame's scale, so that copies to and from the frame keep every
// device pixel.
std::unique_ptr<PixelImage> createImage(const CFrame* frame, int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0)
        return nullptr;
    const int32_t scale = frame != nullptr ? frame->getScale() : 1;
    return PixelImage::create(width * scale, height * scale, scale);
}

}  // namespace

COffscreenContext::COffscreenContext(CFrame* frame, int32_t width, int32_t height,
                                     const CColor& background)
    : COffscreenContext(frame, createImage(frame, width, height), width, height, background)
{}

// The image is made before the base takes a pointer to it. It goes before
// the base part, which only keeps that pointer and paints nothing when it
// is destroyed.
COffscreenContext::COffscreenContext(CFrame* frame, std::unique_ptr<PixelImage> made, int32_t width,
                                     int32_t height, const CColor& background)
    : CDrawContext(frame, made.get()), image(std::move(made)), width(width), height(height)
{
    setFillColor(background);
    fillRect(CRect(0, 0, width, height));
}

COffscreenContext::~COffscreenContext() = default;

void COffscreenContext::copyFrom(CDrawContext* source, const CRect& sourceRect,
                                 const CPoint& destOffset)
{
    if (source == nullptr || !isValid())
        return;
    const CRect destRect(destOffset.x, destOffset.y, destOffset.x + sourceRect.width(),
                         destOffset.y + sourceRect.height());
    paintImage(source->getTargetImage(), destRect, CPoint(sourceRect.left, sourceRect.top));
}

void COffscreenContext::copyTo(CDrawContext* destination, const CRect& destRect,
                               const CPoint& sourceOffset)
{
    if (destination == nullptr || !isValid())
        return;
    destination->paintImage(getTargetImage(), destRect, sourceOffset);
}

}  // namespace gui

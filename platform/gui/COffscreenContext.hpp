// A drawing context on an image of its own, for saving and restoring a
// piece of a frame: copyFrom takes pixels from another context into the
// image, copyTo paints the image's pixels onto another context.
#pragma once

#include <memory>

#include "gui/CDrawContext.hpp"
#include "gui/PixelImage.hpp"

namespace gui {

class COffscreenContext : public CDrawContext {
public:
    // An image of width x height pixels (frame pixels: at the frame's
    // display scale) filled with background. It is not
    // valid (isValid() false, copies do nothing) when the image cannot be
    // made, e.g. for a size of 0.
    COffscreenContext(CFrame* frame, int32_t width, int32_t height,
                      const CColor& background = kBlackCColor);
    ~COffscreenContext() override;

    int32_t getWidth() const { return width; }
    int32_t getHeight() const { return height; }

    // Copies the pixels of source inside sourceRect into this image, the
    // rectangle's top-left pixel landing at destOffset.
    void copyFrom(CDrawContext* source, const CRect& sourceRect,
                  const CPoint& destOffset = CPoint(0, 0));
    // Paints this image's pixels, from sourceOffset on, onto destination
    // within destRect.
    void copyTo(CDrawContext* destination, const CRect& destRect,
                const CPoint& sourceOffset = CPoint(0, 0));

private:
    COffscreenContext(CFrame* frame, std::unique_ptr<PixelImage> image, int32_t width,
                      int32_t height, const CColor& background);

    std::unique_ptr<PixelImage> image;
    int32_t width;
    int32_t height;
};

}  // namespace gui

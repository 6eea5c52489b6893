// Points and rectangles of the window kit, in pixels. A rectangle's right
// and bottom are exclusive: (10, 18, 231, 78) covers x = 10 .. 230 and
// y = 18 .. 77. Coordinates inside a frame are frame coordinates, (0, 0)
// being the frame's top-left pixel.
#pragma once

#include <algorithm>
#include <cstdint>

namespace gui {

struct CPoint {
    int32_t x = 0;
    int32_t y = 0;

    constexpr CPoint() = default;
    constexpr CPoint(int32_t x, int32_t y) : x(x), y(y) {}
    constexpr bool operator==(const CPoint& other) const { return x == other.x && y == other.y; }
    constexpr bool operator!=(const CPoint& other) const { return !(*this == other); }
};

struct CRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    constexpr CRect() = default;
    constexpr CRect(int32_t left, int32_t top, int32_t right, int32_t bottom)
        : left(left), top(top), right(right), bottom(bottom)
    {}

    constexpr int32_t width() const { return right - left; }
    constexpr int32_t height() const { return bottom - top; }
    constexpr bool isEmpty() const { return right <= left || bottom <= top; }
    constexpr bool pointInside(const CPoint& p) const
    {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    constexpr bool operator==(const CRect& other) const
    {
        return left == other.left && top == other.top && right == other.right &&
               bottom == other.bottom;
    }
    constexpr bool operator!=(const CRect& other) const { return !(*this == other); }

    constexpr CRect offset(int32_t dx, int32_t dy) const
    {
        return {left + dx, top + dy, right + dx, bottom + dy};
    }
    // The overlap of both; empty (possibly with right < left) when they are disjoint.
    constexpr CRect intersection(const CRect& other) const
    {
        return {std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
                std::min(bottom, other.bottom)};
    }
    constexpr bool intersects(const CRect& other) const { return !intersection(other).isEmpty(); }
    // The smallest rectangle holding both; an empty rectangle adds nothing.
    constexpr CRect united(const CRect& other) const
    {
        if (other.isEmpty())
            return *this;
        if (isEmpty())
            return other;
        return {std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
                std::max(bottom, other.bottom)};
    }
};

}  // namespace gui

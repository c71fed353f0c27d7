// Points and rectangles of the drawing layer. Rectangles are edges, so that a width is right - left.
#pragma once

#include <algorithm>
#include <cstdint>

namespace gfx {

struct Point {
    float x = 0;
    float y = 0;
};

struct Rect {
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;

    static constexpr Rect Sized(float x, float y, float width, float height) { return {x, y, x + width, y + height}; }

    constexpr float Width() const { return right - left; }
    constexpr float Height() const { return bottom - top; }
    constexpr bool IsEmpty() const { return !(left < right && top < bottom); }

    // Both are non-empty and share an area.
    constexpr bool Overlaps(const Rect& other) const
    {
        return !IsEmpty() && !other.IsEmpty() && left < other.right && other.left < right && top < other.bottom &&
               other.top < bottom;
    }

    constexpr bool Contains(const Rect& other) const
    {
        return left <= other.left && top <= other.top && right >= other.right && bottom >= other.bottom;
    }

    constexpr Rect Intersection(const Rect& other) const
    {
        return {std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
                std::min(bottom, other.bottom)};
    }

    constexpr Rect Union(const Rect& other) const
    {
        return {std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
                std::max(bottom, other.bottom)};
    }

    constexpr Rect Inset(float dx, float dy) const { return {left + dx, top + dy, right - dx, bottom - dy}; }
    constexpr Rect Offset(float dx, float dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }

    constexpr bool operator==(const Rect&) const = default;
};

// Whole pixels: a source area of a bitmap.
struct PixelRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

} // namespace gfx

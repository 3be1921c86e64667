// Small value types of the graphics layer: colours, points and rectangles.
#pragma once

#include <algorithm>
#include <cstdint>

namespace kv {

// A colour as 0x00RRGGBB; pixels of every TBitmap are stored this way.
using TColor = std::uint32_t;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clBlack = 0x000000;

constexpr TColor RGB(unsigned red, unsigned green, unsigned blue)
{
    return TColor((red & 0xFF) << 16 | (green & 0xFF) << 8 | (blue & 0xFF));
}
constexpr unsigned RedOf(TColor color)
{
    return color >> 16 & 0xFF;
}
constexpr unsigned GreenOf(TColor color)
{
    return color >> 8 & 0xFF;
}
constexpr unsigned BlueOf(TColor color)
{
    return color & 0xFF;
}

struct TPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

// Left and top inclusive, right and bottom exclusive.
struct TRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    static constexpr TRect FromSize(int left, int top, int width, int height)
    {
        return {left, top, left + width, top + height};
    }
    constexpr int Width() const { return right - left; }
    constexpr int Height() const { return bottom - top; }
    constexpr bool IsEmpty() const { return right <= left || bottom <= top; }
    constexpr TRect Intersect(const TRect& other) const
    {
        return {std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
            std::min(bottom, other.bottom)};
    }
    constexpr TRect Offset(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
    friend bool operator==(const TRect&, const TRect&) = default;
};

} // namespace kv

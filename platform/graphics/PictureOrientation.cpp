// The pixel mapping of EXIF's eight orientations, one table row each. Start at Mappings.
#include "platform/graphics/PictureOrientation.h"

#include <cassert>

namespace kv {

namespace {

// How the upright picture reaches the stored one: upright (x, y) is stored at (x, y), or at (y, x)
// when transposed, and then mirrored across the stored picture along the marked axes.
struct Mapping {
    bool transposed;
    bool mirrorsStoredX;
    bool mirrorsStoredY;
};

// By what showing the stored pixels upright takes, as ExifOrientation.h lists the values.
constexpr Mapping Mappings[] = {
    {false, false, false}, // 1 nothing
    {false, true, false}, // 2 mirroring left to right
    {false, true, true}, // 3 a half turn
    {false, false, true}, // 4 mirroring top to bottom
    {true, false, false}, // 5 mirroring along the top-left to bottom-right diagonal
    {true, false, true}, // 6 a quarter turn clockwise: the stored left column becomes the top row
    {true, true, true}, // 7 mirroring along the other diagonal
    {true, true, false}, // 8 a quarter turn anticlockwise: the stored right column becomes the top row
};

const Mapping& MappingOf(int orientation)
{
    assert(orientation >= 1 && orientation <= 8 && "ReadExifOrientation gives 1 for anything else");
    return Mappings[orientation - 1];
}

} // namespace

bool SwapsSides(int orientation)
{
    return MappingOf(orientation).transposed;
}

TRect StoredRegion(int orientation, const TRect& upright, int storedWidth, int storedHeight)
{
    const Mapping& mapping = MappingOf(orientation);
    TRect stored
        = mapping.transposed ? TRect {upright.top, upright.left, upright.bottom, upright.right} : upright;
    if (mapping.mirrorsStoredX)
        stored = {storedWidth - stored.right, stored.top, storedWidth - stored.left, stored.bottom};
    if (mapping.mirrorsStoredY)
        stored = {stored.left, storedHeight - stored.bottom, stored.right, storedHeight - stored.top};
    return stored;
}

void WriteUpright(int orientation, const std::uint32_t* storedPixels, const TRect& stored,
    std::uint32_t* destination, std::ptrdiff_t destinationStride)
{
    const Mapping& mapping = MappingOf(orientation);
    const std::ptrdiff_t storedWidth = stored.Width();
    const int uprightWidth = mapping.transposed ? stored.Height() : stored.Width();
    const int uprightHeight = mapping.transposed ? stored.Width() : stored.Height();
    // Inside the region, upright (x, y) is stored at (u, v), then mirrored across the region.
    const auto storedIndex = [&](std::ptrdiff_t x, std::ptrdiff_t y) {
        std::ptrdiff_t u = mapping.transposed ? y : x;
        std::ptrdiff_t v = mapping.transposed ? x : y;
        if (mapping.mirrorsStoredX)
            u = stored.Width() - 1 - u;
        if (mapping.mirrorsStoredY)
            v = stored.Height() - 1 - v;
        return v * storedWidth + u;
    };
    // One step right in an upright row is one step along a stored row or column.
    const std::ptrdiff_t step = storedIndex(1, 0) - storedIndex(0, 0);
    for (int y = 0; y < uprightHeight; ++y) {
        std::uint32_t* row = destination + y * destinationStride;
        std::ptrdiff_t index = storedIndex(0, y);
        for (int x = 0; x < uprightWidth; ++x, index += step)
            row[x] = storedPixels[index];
    }
}

} // namespace kv

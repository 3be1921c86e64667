// Showing a picture stored in one of EXIF's orientations upright: its upright size, the stored
// region that lies under an upright region, and decoded stored pixels written upright. Every
// orientation is one row of the table in PictureOrientation.cpp.
#pragma once

#include "platform/graphics/Types.h"

#include <cstddef>
#include <cstdint>

namespace kv {

// Orientations 5–8 lay the stored rows upright as columns: the upright width is the stored height.
[[nodiscard]] bool SwapsSides(int orientation);

// The region of the stored picture (storedWidth × storedHeight) whose pixels make up `upright`, a
// region of the upright picture. Both have the same number of pixels.
[[nodiscard]] TRect StoredRegion(int orientation, const TRect& upright, int storedWidth, int storedHeight);

// Writes the pixels of `stored` (a region of the stored picture, its pixels row after row in
// `storedPixels`) as the upright region StoredRegion gave it for: upright row r goes to
// `destination + r * destinationStride`.
void WriteUpright(int orientation, const std::uint32_t* storedPixels, const TRect& stored,
    std::uint32_t* destination, std::ptrdiff_t destinationStride);

} // namespace kv

// The steps every read picture takes after its reader, in this order and in this one place:
// turn it upright (PictureOrientation), then composite what has alpha over white, then convert
// its colours to sRGB (PictureColour). A draw asks for a region of the upright picture and gets
// its finished pixels.
#pragma once

#include "platform/graphics/PictureRecord.h"

#include <cstddef>
#include <cstdint>

namespace kv {

// The upright picture's size.
[[nodiscard]] int UprightWidth(const PictureRecord& record);
[[nodiscard]] int UprightHeight(const PictureRecord& record);

// Writes the finished pixels (0x00RRGGBB) of `region`, a region of the upright picture, to
// `destination` (row r at `destination + r * destinationStride`). When the reader fails, what it
// decoded before the failure is still written, finished, and its error is raised again.
void ReadFinishedRegion(const PictureRecord& record, const TRect& region, std::uint32_t* destination,
    std::ptrdiff_t destinationStride);

// One 8-bit sample `value` of alpha `alpha` over white, rounded to nearest.
[[nodiscard]] constexpr std::uint32_t OverWhite(std::uint32_t value, std::uint32_t alpha)
{
    return (alpha * value + (255 - alpha) * 255 + 127) / 255;
}

} // namespace kv

// What every picture reader hands on: the stored picture's size, a reader of its pixels by
// region, how it is to be shown upright, whether its pixels carry alpha, and its colour profile.
// The steps every picture then takes (PicturePipeline.h) work on this record alone, whatever the
// format was.
#pragma once

#include "platform/graphics/ExifOrientation.h"
#include "platform/graphics/Types.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace kv {

struct PictureRecord {
    // The stored picture's size, before it is turned upright.
    int width = 0;
    int height = 0;
    // 1–8, as ExifOrientation.h lists them.
    int orientation = UprightOrientation;
    // The pixels are 0xAARRGGBB with straight (not premultiplied) alpha; otherwise 0x00RRGGBB.
    bool alpha = false;
    // The embedded ICC profile, as the file holds it (empty when there is none). Not applied yet.
    std::vector<std::uint8_t> colourProfile;
    // Writes the stored picture's pixels of `region` (inside 0, 0, width, height): region row r
    // goes to `destination + r * destinationStride`. On a decoding failure the rows decoded before
    // it stay written and the reader raises.
    std::function<void(const TRect& region, std::uint32_t* destination, std::ptrdiff_t destinationStride)>
        readRegion;
};

} // namespace kv

// What every picture reader hands on: the stored picture's size, a reader of its pixels by
// region, how it is to be shown upright, whether its pixels carry alpha, what colours they hold
// and how those are described (an ICC profile, or PNG's colour chunks). The steps every picture
// then takes (PicturePipeline.h) work on this record alone, whatever the format was.
#pragma once

#include "platform/graphics/ExifOrientation.h"
#include "platform/graphics/Types.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace kv {

// What the pixels that a reader writes hold.
enum class PictureColours {
    Rgb, // 0x00RRGGBB (0xAARRGGBB with alpha)
    Grey, // 0x00GGGGGG: red, green and blue alike
    // 0xCCMMYYKK, each the light its ink lets through (255 − ink), so that pixels a failed decode
    // leaves black stay black. The colour step turns them into RGB.
    Cmyk,
};

// Readers keep a profile of at most this many bytes; a larger one counts as none.
inline constexpr std::size_t MaximumColourProfileSize = 16u << 20;

// PNG's colour chunks, which describe a picture that has no ICC profile. Without one of them the
// picture is sRGB.
struct ColourChunks {
    bool srgb = false; // sRGB: the picture is sRGB, whatever gAMA and cHRM say
    double gamma = 0; // gAMA's value / 100000 (0.45455 for a picture made for a 2.2 display); 0: none
    // cHRM's white point and red, green and blue primaries as CIE x, y (each value / 100000)
    bool hasChromaticities = false;
    double whiteX = 0, whiteY = 0, redX = 0, redY = 0, greenX = 0, greenY = 0, blueX = 0, blueY = 0;

    bool operator==(const ColourChunks&) const = default;
};

struct PictureRecord {
    // The stored picture's size, before it is turned upright.
    int width = 0;
    int height = 0;
    // 1–8, as ExifOrientation.h lists them.
    int orientation = UprightOrientation;
    // The pixels are 0xAARRGGBB with straight (not premultiplied) alpha; otherwise 0x00RRGGBB.
    bool alpha = false;
    PictureColours colours = PictureColours::Rgb;
    // The embedded ICC profile, as the file holds it (empty when there is none). The colour step
    // converts the pixels through it to sRGB; a profile it cannot use counts as none.
    std::vector<std::uint8_t> colourProfile;
    // For a picture without a usable profile (PNG only).
    ColourChunks colourChunks;
    // Writes the stored picture's pixels of `region` (inside 0, 0, width, height): region row r
    // goes to `destination + r * destinationStride`. On a decoding failure the rows decoded before
    // it stay written and the reader raises.
    std::function<void(const TRect& region, std::uint32_t* destination, std::ptrdiff_t destinationStride)>
        readRegion;
};

} // namespace kv

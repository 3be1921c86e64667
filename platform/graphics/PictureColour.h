// The picture pipeline's colour step: a picture's finished pixels, from the colours its record
// describes (an ICC profile, PNG's colour chunks, CMYK) to sRGB (IEC 61966-2.1), with relative
// colorimetric intent and black-point compensation, as libvips and ImageMagick convert. The
// target is always sRGB, never the monitor's profile: the saved bytes do not depend on the machine.
//
// A profile that leaves sRGB as it is (one that converts a fixed grid of colours, exactly, to
// within 0.6 of a level of themselves) keeps the pixels exactly as they are, whatever it calls
// itself. A
// profile that cannot be used (unreadable, refused by Little CMS, for other colours than the
// picture's, larger than MaximumColourProfileSize) counts as none: RGB and grey pictures are then
// sRGB, and CMYK ones are turned into RGB by the plain ink formula.
#pragma once

#include "platform/graphics/PictureRecord.h"

#include <cstddef>
#include <cstdint>

namespace kv {

// Converts `width` × `height` pixels at `pixels` (row r at `pixels + r * stride`), as the
// record's reader wrote them and the steps before composited them, into 0x00RRGGBB sRGB.
void ConvertToSrgb(
    const PictureRecord& record, int width, int height, std::uint32_t* pixels, std::ptrdiff_t stride);

// Whether ConvertToSrgb goes through Little CMS for this record: false when its pixels are sRGB
// already (or CMYK without a usable profile).
[[nodiscard]] bool ConvertsThroughProfile(const PictureRecord& record);

} // namespace kv

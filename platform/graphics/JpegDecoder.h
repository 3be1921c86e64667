// Reading JPEG data with libjpeg: the headers alone, or the pixels of one region of the picture.
// Start with DecodeJpegRegion, which says how a region is decoded without the whole picture.
#pragma once

#include "platform/graphics/ExifOrientation.h"
#include "platform/graphics/PictureRecord.h"
#include "platform/graphics/Types.h"
#include "platform/runtime/ReadOnlyFile.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kv {

struct JpegHeader {
    int width = 0;
    int height = 0;
    bool grayscale = false; // one component
    bool progressive = false;
    // From the first EXIF segment, 1–8 (see ExifOrientation.h); width and height are the stored
    // picture's whatever it says.
    int orientation = UprightOrientation;
    // CMYK or YCCK: decoded as CMYK (PictureColours::Cmyk).
    bool cmyk = false;
    // The ICC profile of the APP2 ICC_PROFILE segments, reassembled in their order; empty when
    // there is none, when its pieces do not fit together or when it is over
    // MaximumColourProfileSize.
    std::vector<std::uint8_t> colourProfile;
};

// Compressed data may also lie in an open file, read from its start a piece at a time through
// one small buffer, so that memory stays small whatever the file's size. Reading is as for the
// same bytes in memory; a read failure is libjpeg's file-read error.

// Parses the headers up to the first scan. Raises the JPEG error with libjpeg's message code; an
// EXIF segment that cannot be read is no error (its orientation is then 1).
JpegHeader ReadJpegHeader(std::span<const std::uint8_t> bytes);
JpegHeader ReadJpegHeader(const ReadOnlyFile& file);

// Decodes the pixels of `region` (inside the picture) as 0x00RRGGBB, or for CMYK and YCCK
// pictures as PictureColours::Cmyk has them (0xCCMMYYKK of light: 0 is full ink): region row r goes to
// `destination + r * destinationStride`. Rows are written as they are decoded, so after an
// error the rows decoded before it stay written and the rest are left untouched; the JPEG
// error is then raised. Data that end early, or are damaged, are no error: libjpeg fills in the
// rest, and the result is true when it had to for the rows decoded.
// The pixels equal those of a decode of the whole picture. Region and pixels are the stored
// picture's: the orientation is TJPEGImage's to apply.
bool DecodeJpegRegion(std::span<const std::uint8_t> bytes, const TRect& region, std::uint32_t* destination,
    std::ptrdiff_t destinationStride);
bool DecodeJpegRegion(const ReadOnlyFile& file, const TRect& region, std::uint32_t* destination,
    std::ptrdiff_t destinationStride);

} // namespace kv

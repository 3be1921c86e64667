// Decodes a region of a JPEG picture stored in several scans (progressive, or sequential with
// the components in separate scans) in memory that does not grow with the picture.
#pragma once

#include "platform/graphics/Types.h"
#include "platform/runtime/ReadOnlyFile.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace kv {

// libjpeg reads every scan of such a picture whole before it shows a row, into coefficients for
// the whole picture. Here each scan has a decompressor of its own, positioned at that scan, and
// all of them decode one row of MCUs in turn, from the top down to the last row the region's
// pixels need; the coefficients live in a ring of a few MCU rows, from which one more
// decompressor (dequantisation, block smoothing, IDCT, upsampling, colour) makes the pixels as a
// whole decode does. Rows below the region are never decoded.
//
// The result is as for DecodeJpegRegion: the pixels equal those of a whole decode. Nothing
// when this decoder does not apply and the region is left to the whole decode: the region is the
// whole picture, the picture has one scan, is arithmetic-coded or of 12 bits, its markers are
// out of the ordinary, or data are missing or damaged in the rows decoded (the whole decode then
// fills them in as libjpeg does, and says so), or its scans cover more blocks than its size can
// describe. Raises libjpeg's error as the whole decode would for the markers and scan headers;
// a file of more than MaximumJpegScans scans raises JpegErrorTooManyScans.
std::optional<bool> DecodeMultiScanCrop(std::span<const std::uint8_t> bytes, const TRect& region,
    std::uint32_t* destination, std::ptrdiff_t destinationStride);
std::optional<bool> DecodeMultiScanCrop(const ReadOnlyFile& file, const TRect& region,
    std::uint32_t* destination, std::ptrdiff_t destinationStride);

} // namespace kv

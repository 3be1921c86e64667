// Reading WebP files with libwebp into a picture record: the container's chunks when the file is
// loaded, and the pixels of one region at each draw, decoded afresh from the file.
#pragma once

#include "platform/graphics/PictureRecord.h"

#include <cstdint>
#include <span>
#include <string>

namespace kv {

// The limits set on purpose. A picture declaring more pixels is refused at loading, before any
// pixel is decoded (a hostile file declaring 16383 × 16383 over a few bytes); the format's own
// limit on a side is 16384.
inline constexpr std::uint64_t WebpMaximumPixels = std::uint64_t(1) << 27; // width × height
// How many chunks of the container are looked through for the profile and the EXIF data.
inline constexpr int WebpMaximumChunks = 100000;
// An animation is demultiplexed from memory: a larger animated file is refused.
inline constexpr std::uint64_t WebpMaximumAnimationBytes = std::uint64_t(256) << 20;

// "RIFF" size "WEBP".
[[nodiscard]] bool IsWebpSignature(std::span<const std::uint8_t> head);

// Opens the file and reads its headers: size, the EXIF orientation, the ICCP profile. Raises the
// WebP error naming the file when they cannot be read. The record's reader opens the file again
// for each region and decodes it through libwebp's cropping decoder, fed from the file a block at
// a time, so that a lossy picture is decoded only down to the region and never held whole.
// Of an animation the first frame, on the canvas that is transparent elsewhere.
// Pixels carry alpha (opaque pictures' is 255), which the pipeline composites over white.
[[nodiscard]] PictureRecord ReadWebpFile(const std::string& fileName);

} // namespace kv

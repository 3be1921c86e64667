// Reading PNG files with libpng into a picture record: the headers up to the first image data
// when the file is loaded, and the pixels of one region at each draw, read afresh from the file.
#pragma once

#include "platform/graphics/PictureRecord.h"

#include <cstdint>
#include <span>
#include <string>

namespace kv {

// The limits set on libpng, on purpose: a picture declaring more is refused at loading, before
// any pixel is read (a hostile file declaring 100000 × 100000 over a few bytes, or a zlib bomb
// whose rows would take minutes to inflate).
inline constexpr std::uint32_t PngMaximumSide = 1000000; // libpng's user limit on each side
inline constexpr std::uint64_t PngMaximumPixels = std::uint64_t(1) << 27; // width × height
// libpng's limits on one ancillary chunk's memory (a colour profile, a compressed text) and on
// how many of them it keeps.
inline constexpr std::size_t PngMaximumChunkBytes = 8 * 1024 * 1024;
inline constexpr std::uint32_t PngMaximumChunks = 1000;

// The first bytes of every PNG file.
[[nodiscard]] bool IsPngSignature(std::span<const std::uint8_t> head);

// Opens the file and reads its headers: size, the eXIf orientation, the colour profile. Raises
// the PNG error naming the file when they cannot be read. The record's reader opens the file
// again for each region: a non-interlaced picture is read row by row and reading stops below the
// region; an interlaced one reads every pass through and keeps only the region's window of each.
// Image data that end or are damaged before the region's last row raise the incomplete-picture
// error, as for every format; damage below it is never read.
// Pixels are 8 bits a sample (16-bit samples rounded), palettes and grey expanded, with alpha
// (transparency from tRNS too), so that the pipeline composites them over white.
[[nodiscard]] PictureRecord ReadPngFile(const std::string& fileName);

} // namespace kv

// The reader of Windows bitmap files: core and information headers (12, 40, 52, 56, 108, 124
// bytes), 1 to 32 bits per pixel, bit fields, RLE4 and RLE8. Every byte is treated as hostile.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace kv {

class TBitmap;

// Decodes a whole file held in memory into `bitmap` (replacing its pixels). An empty span gives
// a 0×0 bitmap. Raises the platform exception with the user's message on failure.
void ReadBitmapFile(std::span<const std::uint8_t> bytes, TBitmap& bitmap);

// Reads the file at `fileName`. Uncompressed files may leave their rows on disk, read on demand.
void ReadBitmapFile(const std::string& fileName, TBitmap& bitmap);

} // namespace kv

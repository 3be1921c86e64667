// The one writer of Windows bitmap files: 24 bits a pixel, 54 bytes of headers (the 40-byte
// information header, no colour table, 96 dots per inch), rows bottom-up as blue, green, red,
// each padded with zeros to a multiple of 4 bytes.
#pragma once

#include "platform/graphics/Types.h"

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace kv {

// The whole file of a width × height picture (both above 0), made in memory. `readRow(y, row)`
// fills `row` (width pixels) with picture row y, top row 0; rows are asked for from the top
// down, one at a time. A file that cannot be held in memory raises the out-of-memory error.
std::vector<std::uint8_t> BitmapFile24(
    int width, int height, const std::function<void(int y, std::span<TColor> row)>& readRow);

} // namespace kv

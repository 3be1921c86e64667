// Writing a picture as JPEG data in memory with libjpeg.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kv {

// Encodes `width`×`height` pixels (0x00RRGGBB, row r at `pixels + r * stride`) as a baseline
// JFIF file: libjpeg's defaults (YCbCr 4:2:0, standard Huffman tables, no density unit, 1:1
// aspect), `quality` with baseline tables forced, the floating-point DCT. Raises the JPEG error.
std::vector<std::uint8_t> EncodeJpeg(
    const std::uint32_t* pixels, int width, int height, std::ptrdiff_t stride, int quality);

} // namespace kv

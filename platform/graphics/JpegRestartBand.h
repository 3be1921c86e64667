// Cuts the restart intervals that hold a band of rows out of a baseline JPEG stream, as a stream of its own.
#pragma once

#include "platform/graphics/JpegDecoder.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kv {

struct RestartBand {
    // A complete JPEG stream: the file's headers with the band's height in the frame header, the
    // band's entropy-coded intervals with their restart markers numbered from RST0, and EOI.
    std::vector<std::uint8_t> bytes;
    // The picture row that is the band's first row.
    int top = 0;
};

// Decoding the band gives the pixels of picture rows [top, bottom) exactly as a decode of the
// whole picture does: the band reaches from the MCU row above those rows to the one below them
// (chroma upsampling reads the rows beside a row), widened to whole restart intervals.
// Nothing when that cannot be done or gains nothing: not a single-scan Huffman-coded (baseline
// or extended sequential) picture of several components, no restart interval, no interval
// boundary at or above the needed rows other than the picture's top, or a scan whose restart
// markers are missing, out of order, or end before the band does (the whole decode then deals
// with the file as it is).
std::optional<RestartBand> CutRestartBand(std::span<const std::uint8_t> bytes, int top, int bottom);
std::optional<RestartBand> CutRestartBand(const ReadOnlyFile& file, int top, int bottom);

} // namespace kv

// A HEIF picture's colours as its `colr` box of type nclx gives them (primaries, white point and
// transfer characteristics, coded as ITU-T H.273 numbers) turned into an ICC profile, so that the
// colour step converts them as it converts any embedded profile.
#pragma once

#include <cstdint>
#include <vector>

namespace kv {

struct NclxColours {
    // CIE x, y of the red, green and blue primaries and of the white point.
    double redX = 0, redY = 0, greenX = 0, greenY = 0, blueX = 0, blueY = 0, whiteX = 0, whiteY = 0;
    int transfer = 2; // H.273 transfer characteristics (2: unspecified)
};

// The matrix/TRC profile of those colours, or nothing when they are sRGB's (BT.709 primaries with
// the sRGB curve, or an unspecified curve), when the curve is one the picture cannot be shown
// with on an sRGB screen (PQ, HLG and the other wide-range curves: the picture then counts as
// untagged) or when a chromaticity is out of range.
[[nodiscard]] std::vector<std::uint8_t> IccProfileOfNclx(const NclxColours& colours);

} // namespace kv

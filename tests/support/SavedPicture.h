// Looking at a saved JPEG file from outside: its markers (JFIF, frame type, components, the
// luminance quantisation table) and how far its pixels lie from a reference picture.
#pragma once

#include "platform/graphics/TBitmap.h"
#include "platform/graphics/Types.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace kv::test {

struct JpegMarkers {
    bool jfif = false; // an APP0 segment starting "JFIF\0"
    int frameMarker = 0; // 0xC0 baseline, 0xC1 extended, 0xC2 progressive, …
    int width = 0;
    int height = 0;
    int components = 0;
    std::vector<int> luminanceTable; // table 0, in the file's zigzag order
    bool endsWithEoi = false;
};

inline JpegMarkers ReadJpegMarkers(const std::vector<std::uint8_t>& file)
{
    JpegMarkers markers;
    if (file.size() < 4 || file[0] != 0xFF || file[1] != 0xD8)
        return markers;
    markers.endsWithEoi = file[file.size() - 2] == 0xFF && file[file.size() - 1] == 0xD9;
    std::size_t pos = 2;
    while (pos + 4 <= file.size() && file[pos] == 0xFF) {
        const int marker = file[pos + 1];
        const std::size_t length = std::size_t(file[pos + 2]) << 8 | file[pos + 3];
        const std::size_t body = pos + 4;
        if (body + length - 2 > file.size())
            break;
        if (marker == 0xE0 && length >= 7)
            markers.jfif = std::equal(file.begin() + long(body), file.begin() + long(body) + 5, "JFIF");
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            markers.frameMarker = marker;
            markers.height = file[body + 1] << 8 | file[body + 2];
            markers.width = file[body + 3] << 8 | file[body + 4];
            markers.components = file[body + 5];
        }
        // One or more tables per segment: a byte of precision and id, then 64 (or 128) values.
        for (std::size_t at = body; marker == 0xDB && at < body + length - 2;) {
            const bool sixteenBits = file[at] >> 4;
            const int id = file[at] & 0x0F;
            std::vector<int> values;
            for (int i = 0; i < 64; ++i)
                values.push_back(
                    sixteenBits ? file[at + 1 + 2 * i] << 8 | file[at + 2 + 2 * i] : file[at + 1 + i]);
            if (id == 0)
                markers.luminanceTable = values;
            at += 1 + (sixteenBits ? 128 : 64);
        }
        if (marker == 0xDA)
            break;
        pos = body + length - 2;
    }
    return markers;
}

// The standard luminance table scaled for a quality the usual way (quality 80: × 0.4), in zigzag
// order, each value kept within 1..255 as baseline requires.
inline std::vector<int> ScaledLuminanceTable(int quality)
{
    // clang-format off
    static constexpr int standard[64] = {
        16, 11, 10, 16, 24, 40, 51, 61,
        12, 12, 14, 19, 26, 58, 60, 55,
        14, 13, 16, 24, 40, 57, 69, 56,
        14, 17, 22, 29, 51, 87, 80, 62,
        18, 22, 37, 56, 68, 109, 103, 77,
        24, 35, 55, 64, 81, 104, 113, 92,
        49, 64, 78, 87, 103, 121, 120, 101,
        72, 92, 95, 98, 112, 100, 103, 99,
    };
    // The natural index of each value in the file's order.
    static constexpr int zigzag[64] = {
        0, 1, 8, 16, 9, 2, 3, 10, 17, 24, 32, 25, 18, 11, 4, 5,
        12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6, 7, 14, 21, 28,
        35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
        58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63,
    };
    // clang-format on
    const int scale = quality < 50 ? 5000 / quality : 200 - 2 * quality;
    std::vector<int> table;
    for (int index : zigzag)
        table.push_back(std::clamp((standard[index] * scale + 50) / 100, 1, 255));
    return table;
}

// The mean difference per colour channel between `picture` at `region` and `reference` at the
// same region moved by (dx, dy).
inline double MeanDifference(
    const kv::TBitmap& picture, const kv::TRect& region, const kv::TBitmap& reference, int dx, int dy)
{
    long long sum = 0;
    for (int y = region.top; y < region.bottom; ++y) {
        for (int x = region.left; x < region.right; ++x) {
            const kv::TColor a = picture.Pixel(x, y);
            const kv::TColor b = reference.Pixel(x + dx, y + dy);
            sum += std::abs(int(kv::RedOf(a)) - int(kv::RedOf(b)))
                + std::abs(int(kv::GreenOf(a)) - int(kv::GreenOf(b)))
                + std::abs(int(kv::BlueOf(a)) - int(kv::BlueOf(b)));
        }
    }
    return double(sum) / (3.0 * double(region.Width()) * double(region.Height()));
}

// The mean of all channels over a region: 255 for white.
inline double MeanLevel(const kv::TBitmap& picture, const kv::TRect& region)
{
    long long sum = 0;
    for (int y = region.top; y < region.bottom; ++y)
        for (int x = region.left; x < region.right; ++x) {
            const kv::TColor c = picture.Pixel(x, y);
            sum += kv::RedOf(c) + kv::GreenOf(c) + kv::BlueOf(c);
        }
    return double(sum) / (3.0 * double(region.Width()) * double(region.Height()));
}

} // namespace kv::test

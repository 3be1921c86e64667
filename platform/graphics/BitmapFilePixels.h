// How the pixels of a bitmap file are stored and how they become 0x00RRGGBB: palette indexes,
// bit-field channels, 24-bit triples; the row source of uncompressed files and the RLE decoder.
#pragma once

#include "platform/graphics/BitmapFileBytes.h"
#include "platform/graphics/TBitmap.h"
#include "platform/graphics/Types.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace kv::bmp {

// One colour channel of a 16- or 32-bit pixel: the bits under the mask, widened to 8 bits.
// A field of fewer than 8 bits repeats its bits (5-bit v → v<<3 | v>>2), so its largest value
// is 255; a wider field keeps its top 8 bits; an empty mask gives 0.
class ChannelMask {
public:
    ChannelMask() = default;
    explicit ChannelMask(std::uint32_t mask);
    unsigned Widen(std::uint32_t pixel) const
    {
        const std::uint32_t value = (pixel & m_mask) >> m_shift;
        return m_bits > 8 ? value >> (m_bits - 8) : m_widened[value];
    }

private:
    std::uint32_t m_mask = 0;
    int m_shift = 0;
    int m_bits = 0;
    std::array<std::uint8_t, 256> m_widened {};
};

struct PixelFormat {
    int bpp = 0;
    // Indexes past the file's colour table find black here.
    std::array<TColor, 256> palette {};
    ChannelMask red;
    ChannelMask green;
    ChannelMask blue;
};

// Where column `x` starts inside its row (the byte holding it for depths under 8).
constexpr std::uint64_t ByteOffsetOfColumn(int bpp, std::uint64_t x) { return x * unsigned(bpp) / 8; }

// Decodes `count` pixels from column `firstColumn` on; `rowBytes` starts at the byte holding
// that column. A pixel whose bytes lie past the end of `rowBytes` is black.
void DecodePixels(const PixelFormat& format, std::span<const std::uint8_t> rowBytes, int firstColumn, int count,
    TColor* destination);

// Rows of an uncompressed file, read from its bytes when a draw asks for them. Rows and parts
// of rows past the end of the file are black.
class UncompressedRows final : public BitmapRowSource {
public:
    struct Layout {
        int width = 0;
        int height = 0;
        bool bottomUp = true;
        std::uint64_t pixelStart = 0;
        std::uint64_t rowStride = 0;
    };
    UncompressedRows(std::unique_ptr<FileBytes> bytes, const PixelFormat& format, const Layout& layout);
    void ReadRow(int y, int x, int count, std::uint32_t* destination) override;

private:
    std::unique_ptr<FileBytes> m_bytes;
    PixelFormat m_format;
    Layout m_layout;
    std::vector<std::uint8_t> m_buffer;
};

enum class RunLength { Rle8, Rle4 };

// Decodes a bottom-up RLE stream into `bitmap`, already sized and black. Whatever the stream
// leaves out stays black; writes past a row or past the picture are dropped. Each step of the
// stream costs constant work besides the pixels it writes inside the picture.
void DecodeRunLength(RunLength kind, const PixelFormat& format, std::span<const std::uint8_t> data, TBitmap& bitmap);

} // namespace kv::bmp

// How the pixels of a bitmap file are stored and how they become 0x00RRGGBB: palette indexes,
// bit-field channels, 24-bit triples; the row sources of uncompressed and run-length coded files.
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
constexpr std::uint64_t ByteOffsetOfColumn(int bpp, std::uint64_t x)
{
    return x * unsigned(bpp) / 8;
}

// Decodes `count` pixels from column `firstColumn` on; `rowBytes` starts at the byte holding
// that column. A pixel whose bytes lie past the end of `rowBytes` is black.
void DecodePixels(const PixelFormat& format, std::span<const std::uint8_t> rowBytes, int firstColumn,
    int count, TColor* destination);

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
    bool DataMissing() const override { return m_dataMissing; }

private:
    std::unique_ptr<FileBytes> m_bytes;
    PixelFormat m_format;
    Layout m_layout;
    std::vector<std::uint8_t> m_buffer;
    bool m_dataMissing = false;
};

enum class RunLength { Rle8, Rle4 };

// Rows of a run-length coded file (rows stored bottom-up). The stream is walked once at the
// start to note where each row's first visible pixel is written; a row asked for is decoded from
// there. Memory follows the file's size, never the declared picture size. Whatever the stream
// leaves out is black; writes past a row or past the picture are dropped.
class RunLengthRows final : public BitmapRowSource {
public:
    RunLengthRows(
        RunLength kind, const PixelFormat& format, std::vector<std::uint8_t> data, int width, int height);
    void ReadRow(int y, int x, int count, std::uint32_t* destination) override;

private:
    // Where a file row (0 at the bottom) starts to show: the step that first writes inside it.
    struct RowStart {
        std::uint32_t row;
        std::uint32_t x;
        std::size_t position;
    };
    template <typename Visit>
    void Walk(
        std::size_t position, std::int64_t row, std::int64_t x, std::int64_t lastRow, Visit visit) const;

    RunLength m_kind;
    PixelFormat m_format;
    std::vector<std::uint8_t> m_data;
    int m_width;
    int m_height;
    std::vector<RowStart> m_rowStarts;
};

} // namespace kv::bmp

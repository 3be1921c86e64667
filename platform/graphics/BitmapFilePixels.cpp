// Pixel decoding of bitmap files: palette, bit-field and 24-bit pixels, and the row source that
// reads an uncompressed file's rows on demand. Start at DecodePixels.
#include "platform/graphics/BitmapFilePixels.h"

#include <algorithm>
#include <bit>

namespace kv::bmp {

ChannelMask::ChannelMask(std::uint32_t mask)
    : m_mask(mask)
    , m_shift(mask == 0 ? 0 : std::countr_zero(mask))
    , m_bits(mask == 0 ? 0 : std::bit_width(mask >> m_shift))
{
    if (m_bits == 0 || m_bits > 8)
        return;
    for (unsigned value = 0; value < 1u << m_bits; ++value) {
        unsigned widened = 0;
        for (int shift = 8 - m_bits; shift > -m_bits; shift -= m_bits)
            widened |= shift >= 0 ? value << shift : value >> -shift;
        m_widened[value] = std::uint8_t(widened);
    }
}

namespace {

TColor BitFieldColor(const PixelFormat& format, std::uint32_t pixel)
{
    return RGB(format.red.Widen(pixel), format.green.Widen(pixel), format.blue.Widen(pixel));
}

void DecodeIndexed(const PixelFormat& format, std::span<const std::uint8_t> rowBytes, int firstColumn, int count,
    TColor* destination)
{
    const unsigned bpp = unsigned(format.bpp);
    const unsigned indexMask = (1u << bpp) - 1;
    // Bit position of the first pixel inside rowBytes[0]; pixels fill a byte from its top bit.
    const std::uint64_t firstBit = std::uint64_t(firstColumn) * bpp % 8;
    for (int i = 0; i < count; ++i) {
        const std::uint64_t bit = firstBit + std::uint64_t(i) * bpp;
        const std::uint64_t byte = bit / 8;
        if (byte >= rowBytes.size()) {
            std::fill(destination + i, destination + count, clBlack);
            return;
        }
        const unsigned shift = 8 - bpp - unsigned(bit % 8);
        destination[i] = format.palette[rowBytes[byte] >> shift & indexMask];
    }
}

} // namespace

void DecodePixels(const PixelFormat& format, std::span<const std::uint8_t> rowBytes, int firstColumn, int count,
    TColor* destination)
{
    if (format.bpp <= 8) {
        DecodeIndexed(format, rowBytes, firstColumn, count, destination);
        return;
    }
    const std::size_t pixelSize = std::size_t(format.bpp) / 8;
    const int present = int(std::min<std::size_t>(std::size_t(count), rowBytes.size() / pixelSize));
    const std::uint8_t* pixel = rowBytes.data();
    for (int i = 0; i < present; ++i, pixel += pixelSize) {
        switch (format.bpp) {
        case 16:
            destination[i] = BitFieldColor(format, std::uint32_t(pixel[0] | pixel[1] << 8));
            break;
        case 24:
            destination[i] = RGB(pixel[2], pixel[1], pixel[0]);
            break;
        default: {
            const std::uint32_t low = std::uint32_t(pixel[0] | pixel[1] << 8);
            destination[i] = BitFieldColor(format, low | std::uint32_t(pixel[2] | pixel[3] << 8) << 16);
        }
        }
    }
    std::fill(destination + present, destination + count, clBlack);
}

UncompressedRows::UncompressedRows(std::unique_ptr<FileBytes> bytes, const PixelFormat& format, const Layout& layout)
    : m_bytes(std::move(bytes))
    , m_format(format)
    , m_layout(layout)
{
}

void UncompressedRows::ReadRow(int y, int x, int count, std::uint32_t* destination)
{
    const std::uint64_t fileRow = m_layout.bottomUp ? std::uint64_t(m_layout.height - 1 - y) : std::uint64_t(y);
    const std::uint64_t fileSize = m_bytes->Size();
    // Compared by division: row × stride can reach 2^64 for the largest declared sizes.
    if (m_layout.pixelStart >= fileSize || fileRow > (fileSize - m_layout.pixelStart) / m_layout.rowStride) {
        std::fill(destination, destination + count, clBlack);
        return;
    }
    const std::uint64_t rowStart = m_layout.pixelStart + fileRow * m_layout.rowStride;
    // Piece by piece, so a wide row needs no buffer of its own size.
    constexpr int PiecePixels = 16384;
    while (count > 0) {
        const int piece = std::min(count, PiecePixels);
        const std::uint64_t first = ByteOffsetOfColumn(m_format.bpp, std::uint64_t(x));
        const std::uint64_t end = (std::uint64_t(x + piece) * unsigned(m_format.bpp) + 7) / 8;
        // A row's bytes end at its stride even when the file goes on: a piece never reads the next row.
        const std::uint64_t available = std::min(end, m_layout.rowStride) - first;
        m_buffer.resize(std::size_t(available));
        const std::size_t got = m_bytes->ReadAt(rowStart + first, m_buffer);
        DecodePixels(m_format, std::span(m_buffer).first(got), x, piece, destination);
        destination += piece;
        x += piece;
        count -= piece;
    }
}

namespace {

// The write position of an RLE stream: x and the file row (0 at the bottom), kept in 64 bits so
// that runs and deltas can run far past the picture without wrapping.
class RunLengthWriter {
public:
    explicit RunLengthWriter(TBitmap& bitmap)
        : m_bitmap(bitmap)
        , m_width(bitmap.Width())
        , m_height(bitmap.Height())
    {
    }
    bool PastPicture() const { return m_row >= m_height; }
    void EndOfLine()
    {
        m_x = 0;
        ++m_row;
    }
    void Delta(unsigned dx, unsigned dy)
    {
        m_x += dx;
        m_row += dy;
    }
    // Writes `count` pixels, colour i from colorOf(i); only those inside the row are touched.
    template <typename ColorOf> void Write(std::int64_t count, ColorOf colorOf)
    {
        if (!PastPicture() && m_x < m_width) {
            std::uint32_t* line = m_bitmap.ScanLine(int(m_height - 1 - m_row));
            const std::int64_t inside = std::min(count, m_width - m_x);
            for (std::int64_t i = 0; i < inside; ++i)
                line[m_x + i] = colorOf(i);
        }
        m_x += count;
    }

private:
    TBitmap& m_bitmap;
    std::int64_t m_width;
    std::int64_t m_height;
    std::int64_t m_x = 0;
    std::int64_t m_row = 0;
};

} // namespace

void DecodeRunLength(RunLength kind, const PixelFormat& format, std::span<const std::uint8_t> data, TBitmap& bitmap)
{
    const auto& palette = format.palette;
    RunLengthWriter writer(bitmap);
    std::size_t pos = 0;
    while (data.size() - pos >= 2 && !writer.PastPicture()) {
        const unsigned count = data[pos];
        const unsigned value = data[pos + 1];
        pos += 2;
        if (count > 0) {
            if (kind == RunLength::Rle8)
                writer.Write(count, [&](std::int64_t) { return palette[value]; });
            else
                writer.Write(count, [&](std::int64_t i) { return palette[i % 2 ? value & 0x0F : value >> 4]; });
            continue;
        }
        switch (value) {
        case 0:
            writer.EndOfLine();
            break;
        case 1:
            return;
        case 2:
            // A delta cut off by the end of the file ends the picture.
            if (data.size() - pos < 2)
                return;
            writer.Delta(data[pos], data[pos + 1]);
            pos += 2;
            break;
        default: {
            // An absolute run: `value` pixels as they are, padded to an even number of bytes.
            const std::size_t byteCount = kind == RunLength::Rle8 ? value : (value + 1) / 2;
            const std::span<const std::uint8_t> run = data.subspan(pos, std::min(byteCount, data.size() - pos));
            const std::int64_t present = kind == RunLength::Rle8 ? std::int64_t(run.size())
                                                                 : std::min<std::int64_t>(value, 2 * run.size());
            if (kind == RunLength::Rle8)
                writer.Write(present, [&](std::int64_t i) { return palette[run[std::size_t(i)]]; });
            else
                writer.Write(present, [&](std::int64_t i) {
                    const unsigned both = run[std::size_t(i / 2)];
                    return palette[i % 2 ? both & 0x0F : both >> 4];
                });
            pos += std::min(byteCount + byteCount % 2, data.size() - pos);
        }
        }
    }
}

} // namespace kv::bmp

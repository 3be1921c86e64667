// Pixel decoding of bitmap files: palette, bit-field and 24-bit pixels, and the row source that
// reads an uncompressed file's rows on demand. Start at DecodePixels.
#include "platform/graphics/BitmapFilePixels.h"

#include "platform/runtime/RunServices.h"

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

void DecodeIndexed(const PixelFormat& format, std::span<const std::uint8_t> rowBytes, int firstColumn,
    int count, TColor* destination)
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

void DecodePixels(const PixelFormat& format, std::span<const std::uint8_t> rowBytes, int firstColumn,
    int count, TColor* destination)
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

UncompressedRows::UncompressedRows(
    std::unique_ptr<FileBytes> bytes, const PixelFormat& format, const Layout& layout)
    : m_bytes(std::move(bytes))
    , m_format(format)
    , m_layout(layout)
{
}

void UncompressedRows::ReadRow(int y, int x, int count, std::uint32_t* destination)
{
    const std::uint64_t fileRow
        = m_layout.bottomUp ? std::uint64_t(m_layout.height - 1 - y) : std::uint64_t(y);
    const std::uint64_t fileSize = m_bytes->Size();
    // Compared by division: row × stride can reach 2^64 for the largest declared sizes.
    if (m_layout.pixelStart >= fileSize || fileRow > (fileSize - m_layout.pixelStart) / m_layout.rowStride) {
        std::fill(destination, destination + count, clBlack);
        m_dataMissing = m_dataMissing || count > 0;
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
        m_dataMissing = m_dataMissing || got < m_buffer.size();
        PauseInLongWork();
        DecodePixels(m_format, std::span(m_buffer).first(got), x, piece, destination);
        destination += piece;
        x += piece;
        count -= piece;
    }
}

RunLengthRows::RunLengthRows(
    RunLength kind, const PixelFormat& format, std::vector<std::uint8_t> data, int width, int height)
    : m_kind(kind)
    , m_format(format)
    , m_data(std::move(data))
    , m_width(width)
    , m_height(height)
{
    Walk(0, 0, 0, m_height - 1,
        [&](std::int64_t row, std::int64_t x, std::int64_t, std::size_t position, auto&&) {
            if (x >= m_width || (!m_rowStarts.empty() && m_rowStarts.back().row == row))
                return;
            m_rowStarts.push_back({std::uint32_t(row), std::uint32_t(x), position});
        });
}

void RunLengthRows::ReadRow(int y, int x, int count, std::uint32_t* destination)
{
    std::fill(destination, destination + count, clBlack);
    const auto fileRow = std::uint32_t(m_height - 1 - y);
    const auto start = std::lower_bound(m_rowStarts.begin(), m_rowStarts.end(), fileRow,
        [](const RowStart& rowStart, std::uint32_t row) { return rowStart.row < row; });
    if (start == m_rowStarts.end() || start->row != fileRow)
        return;
    const std::int64_t end = std::int64_t(x) + count;
    Walk(start->position, fileRow, start->x, fileRow,
        [&](std::int64_t, std::int64_t runX, std::int64_t runCount, std::size_t, auto&& colorOf) {
            for (std::int64_t i = std::max<std::int64_t>(runX, x); i < std::min(runX + runCount, end); ++i)
                destination[i - x] = colorOf(i - runX);
        });
}

// Steps through the stream from `position`, with the write position at `x` in file row `row`,
// until it ends or leaves `lastRow`. Calls visit(row, x, count, step position, colorOf) for every
// run; colorOf(i) is the colour of the run's pixel i. x and the row are kept in 64 bits, so
// runs and deltas far past the picture never wrap; each step costs constant work besides visit.
template <typename Visit>
void RunLengthRows::Walk(
    std::size_t position, std::int64_t row, std::int64_t x, std::int64_t lastRow, Visit visit) const
{
    const auto& palette = m_format.palette;
    const std::span<const std::uint8_t> data = m_data;
    const bool rle8 = m_kind == RunLength::Rle8;
    while (data.size() - position >= 2 && row <= lastRow) {
        const std::size_t step = position;
        const unsigned count = data[position];
        const unsigned value = data[position + 1];
        position += 2;
        if (count > 0) {
            if (rle8)
                visit(row, x, count, step, [&](std::int64_t) { return palette[value]; });
            else
                visit(row, x, count, step,
                    [&](std::int64_t i) { return palette[i % 2 ? value & 0x0F : value >> 4]; });
            x += count;
            continue;
        }
        switch (value) {
        case 0: // end of line
            x = 0;
            ++row;
            break;
        case 1: // end of picture
            return;
        case 2: // delta; one cut off by the end of the file ends the picture
            if (data.size() - position < 2)
                return;
            x += data[position];
            row += data[position + 1];
            position += 2;
            break;
        default: {
            // An absolute run: `value` pixels as they are, padded to an even number of bytes.
            const std::size_t byteCount = rle8 ? value : (value + 1) / 2;
            const auto run = data.subspan(position, std::min(byteCount, data.size() - position));
            const std::int64_t present
                = rle8 ? std::int64_t(run.size()) : std::min<std::int64_t>(value, 2 * run.size());
            if (rle8)
                visit(row, x, present, step, [&](std::int64_t i) { return palette[run[std::size_t(i)]]; });
            else
                visit(row, x, present, step, [&](std::int64_t i) {
                    const unsigned both = run[std::size_t(i / 2)];
                    return palette[i % 2 ? both & 0x0F : both >> 4];
                });
            x += present;
            position += std::min(byteCount + byteCount % 2, data.size() - position);
        }
        }
    }
}

} // namespace kv::bmp

// Writing a 24-bit bottom-up Windows bitmap file in memory.
#include "platform/graphics/BitmapFileWriter.h"

#include "platform/runtime/OutOfMemory.h"

#include <cassert>
#include <limits>
#include <stdexcept>

namespace kv {

namespace {

constexpr std::uint32_t FileHeaderSize = 14;
constexpr std::uint32_t InfoHeaderSize = 40;
// 96 dots per inch.
constexpr std::uint32_t PixelsPerMetre = 3779;

// Every write moves the pointer on and nothing checks the end, so the fields must be written in
// file order into a buffer already large enough for them.
class LittleEndianWriter {
public:
    explicit LittleEndianWriter(std::uint8_t* out)
        : m_out(out)
    {
    }
    void U16(unsigned value)
    {
        *m_out++ = std::uint8_t(value);
        *m_out++ = std::uint8_t(value >> 8);
    }
    void U32(std::uint32_t value)
    {
        U16(value & 0xFFFF);
        U16(value >> 16);
    }

private:
    std::uint8_t* m_out;
};

// A size field that cannot hold the real size says 0; readers take the size from the header.
std::uint32_t SizeField(std::uint64_t size)
{
    return size > std::numeric_limits<std::uint32_t>::max() ? 0 : std::uint32_t(size);
}

} // namespace

std::vector<std::uint8_t> BitmapFile24(
    int width, int height, const std::function<void(int y, std::span<TColor> row)>& readRow)
{
    assert(width > 0 && height > 0);
    // Rounds the row up to a multiple of 4: width 5 gives 15 bytes, (15 + 3) / 4 * 4 = 16, so one
    // byte of padding. The arithmetic is 64-bit because width * 3 can overflow an int.
    const std::uint64_t rowStride = (std::uint64_t(width) * 3 + 3) / 4 * 4;
    const std::uint64_t imageSize = rowStride * std::uint64_t(height);
    const std::uint64_t pixelStart = FileHeaderSize + InfoHeaderSize;
    std::vector<std::uint8_t> file;
    std::vector<TColor> row;
    AllocatingOrOutOfMemory("bitmap file buffer", [&] {
        // Tested before the cast to size_t, which on a 32-bit build would cut the size short and
        // give a buffer too small for the rows.
        if (pixelStart + imageSize > file.max_size())
            throw std::length_error("bitmap file too large");
        // resize sets the new bytes to zero; the row loop never writes the padding and relies on
        // this.
        file.resize(std::size_t(pixelStart + imageSize));
        row.resize(std::size_t(width));
    });

    LittleEndianWriter header(file.data());
    header.U16('B' | 'M' << 8);
    header.U32(SizeField(pixelStart + imageSize));
    header.U32(0); // reserved
    header.U32(pixelStart);
    header.U32(InfoHeaderSize);
    header.U32(std::uint32_t(width));
    header.U32(std::uint32_t(height)); // positive: bottom row first
    header.U16(1); // planes
    header.U16(24);
    header.U32(0); // uncompressed
    header.U32(SizeField(imageSize));
    header.U32(PixelsPerMetre);
    header.U32(PixelsPerMetre);
    header.U32(0); // colours used: no table
    header.U32(0); // important colours

    for (int y = 0; y < height; ++y) {
        readRow(y, row);
        // Picture row 0 goes last in the file: with height 3 it lands at stored row 2, and y = 2
        // directly after the headers. `row` is reused, so a pixel that readRow leaves unset keeps
        // the previous row's colour.
        std::uint8_t* out = file.data() + pixelStart + std::uint64_t(height - 1 - y) * rowStride;
        for (const TColor color : row) {
            *out++ = std::uint8_t(BlueOf(color));
            *out++ = std::uint8_t(GreenOf(color));
            *out++ = std::uint8_t(RedOf(color));
        }
    }
    return file;
}

} // namespace kv

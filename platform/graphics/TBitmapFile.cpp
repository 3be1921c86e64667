// TBitmap's files: loading through the bitmap-file reader, saving as a 24-bit bottom-up file.
#include "platform/graphics/BitmapFileReader.h"
#include "platform/graphics/TBitmap.h"
#include "platform/runtime/AtomicFile.h"
#include "platform/runtime/Exception.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/Texts.h"

#include <limits>
#include <new>
#include <stdexcept>
#include <vector>

namespace kv {

void TBitmap::LoadFromFile(const std::string& fileName)
{
    ReadBitmapFile(fileName, *this);
}

namespace {

constexpr std::uint32_t FileHeaderSize = 14;
constexpr std::uint32_t InfoHeaderSize = 40;
// 96 dots per inch.
constexpr std::uint32_t PixelsPerMetre = 3779;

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

// The whole file is made in memory first and written through a temporary file, so a failed
// save leaves no half-written file and keeps an earlier one.
void TBitmap::SaveToFile(const std::string& fileName)
{
    // No header describes a picture without pixels; the empty file reads back as an empty bitmap.
    if (Empty()) {
        WriteFileAtomically(fileName, {});
        return;
    }
    const std::uint64_t rowStride = (std::uint64_t(m_width) * 3 + 3) / 4 * 4;
    const std::uint64_t imageSize = rowStride * std::uint64_t(m_height);
    const std::uint64_t pixelStart = FileHeaderSize + InfoHeaderSize;
    std::vector<std::uint8_t> file;
    std::vector<std::uint32_t> row;
    try {
        if (pixelStart + imageSize > file.max_size())
            throw std::length_error("bitmap file too large");
        file.resize(std::size_t(pixelStart + imageSize));
        row.resize(std::size_t(m_width));
    } catch (const std::bad_alloc&) {
        throw Exception(SystemErrorText(Texts::OutOfMemoryCode), "bitmap file buffer");
    } catch (const std::length_error&) {
        throw Exception(SystemErrorText(Texts::OutOfMemoryCode), "bitmap file buffer");
    }

    LittleEndianWriter header(file.data());
    header.U16('B' | 'M' << 8);
    header.U32(SizeField(pixelStart + imageSize));
    header.U32(0);
    header.U32(pixelStart);
    header.U32(InfoHeaderSize);
    header.U32(std::uint32_t(m_width));
    header.U32(std::uint32_t(m_height));
    header.U16(1); // planes
    header.U16(24);
    header.U32(0); // uncompressed
    header.U32(SizeField(imageSize));
    header.U32(PixelsPerMetre);
    header.U32(PixelsPerMetre);
    header.U32(0); // colours used: no table
    header.U32(0); // important colours

    // Row by row through ReadRegion, so rows still in their file are never all held at once.
    for (int y = 0; y < m_height; ++y) {
        ReadRegion(TRect::FromSize(0, y, m_width, 1), row.data(), m_width);
        std::uint8_t* out = file.data() + pixelStart + std::uint64_t(m_height - 1 - y) * rowStride;
        for (const TColor color : row) {
            *out++ = std::uint8_t(BlueOf(color));
            *out++ = std::uint8_t(GreenOf(color));
            *out++ = std::uint8_t(RedOf(color));
        }
    }
    WriteFileAtomically(fileName, file);
}

} // namespace kv

// Reads Windows bitmap files into a TBitmap, one step at a time: file header, information
// header, colour masks, colour table, then the pixels (kept in the file when uncompressed, in
// memory when run-length coded, and decoded row by row as draws ask). Start at ReadBitmap.
#include "platform/graphics/BitmapFileReader.h"

#include "platform/graphics/BitmapFileByteReader.h"
#include "platform/graphics/BitmapFileBytes.h"
#include "platform/graphics/BitmapFilePixels.h"
#include "platform/graphics/TBitmap.h"
#include "platform/runtime/Exception.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/OutOfMemory.h"
#include "platform/runtime/Texts.h"

#include <algorithm>
#include <limits>
#include <string>

namespace kv {

namespace {

using bmp::ByteReader;
using bmp::FileBytes;
using bmp::PixelFormat;

constexpr std::uint64_t FileHeaderSize = 14;
constexpr std::uint32_t CoreHeaderSize = 12;
constexpr std::uint32_t InfoHeaderSize = 40;
// From this size on the red, green and blue masks are part of the header.
constexpr std::uint32_t HeaderWithMasksSize = 52;
// The OS/2 2.x header: laid out like the 40-byte header for what we read, but its compression
// codes 3 and 4 mean Huffman and 24-bit RLE.
constexpr std::uint32_t Os2HeaderSize = 64;
constexpr std::uint32_t MaskBytes = 12;

enum Compression : std::uint32_t { Uncompressed = 0, Rle8 = 1, Rle4 = 2, BitFields = 3 };

[[noreturn]] void InvalidBitmap(const char* detail)
{
    throw Exception(Texts::InvalidBitmap, detail);
}
[[noreturn]] void SystemError(int code, std::string detail)
{
    throw Exception(SystemErrorText(code), std::move(detail));
}

struct InfoHeader {
    std::uint32_t size = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
    unsigned planes = 0;
    unsigned bpp = 0;
    std::uint32_t compression = Uncompressed;
    std::uint32_t colorsUsed = 0;
    std::uint32_t masks[3] = {};

    bool Core() const { return size == CoreHeaderSize; }
    bool BottomUp() const { return height > 0; }
    std::int64_t Rows() const { return height < 0 ? -height : height; }
};

// The 14-byte file header; returns where it says the pixels start.
std::uint32_t ReadFileHeader(FileBytes& bytes)
{
    const auto header = bytes.ReadExactly(0, FileHeaderSize);
    ByteReader reader(header);
    if (reader.U8() != 'B' || reader.U8() != 'M')
        InvalidBitmap("no BM signature");
    // The file-size field is often wrong in files found in the wild; only the bytes we have count.
    reader.Skip(8);
    return reader.U32();
}

InfoHeader ReadInfoHeader(FileBytes& bytes)
{
    InfoHeader info;
    info.size = ByteReader(bytes.ReadExactly(FileHeaderSize, 4)).U32();
    if (info.size != CoreHeaderSize && info.size < InfoHeaderSize)
        InvalidBitmap("unknown header size");
    // Of a longer header we need the first 52 bytes; the rest must be there but is not read.
    if (bytes.Size() - FileHeaderSize < info.size)
        throw Exception(Texts::StreamReadError, "file ends inside the information header");
    const auto header = bytes.ReadExactly(FileHeaderSize, std::min(info.size, HeaderWithMasksSize));
    ByteReader reader(header);
    reader.Skip(4);
    if (info.Core()) {
        info.width = reader.U16();
        info.height = reader.U16();
        info.planes = reader.U16();
        info.bpp = reader.U16();
        return info;
    }
    info.width = reader.I32();
    info.height = reader.I32();
    info.planes = reader.U16();
    info.bpp = reader.U16();
    info.compression = reader.U32();
    reader.Skip(12); // image size (recomputed), horizontal and vertical resolution
    info.colorsUsed = reader.U32();
    reader.Skip(4); // important colours
    if (info.size >= HeaderWithMasksSize)
        for (auto& mask : info.masks)
            mask = reader.U32();
    return info;
}

// Which headers we can make a picture from. Of several faults, the first in this order is reported.
void CheckInfoHeader(const InfoHeader& info)
{
    if (info.planes != 1)
        InvalidBitmap("planes != 1");
    const bool knownCompression
        = info.compression <= BitFields && !(info.size == Os2HeaderSize && info.compression == BitFields);
    if (!knownCompression)
        SystemError(
            Texts::InvalidParameterCode, "unsupported compression " + std::to_string(info.compression));
    constexpr unsigned depths[] = {1, 4, 8, 16, 24, 32};
    if (std::find(std::begin(depths), std::end(depths), info.bpp) == std::end(depths))
        InvalidBitmap("unsupported bit depth");
    const bool compressionFitsDepth = (info.compression == Uncompressed)
        || (info.compression == Rle8 && info.bpp == 8) || (info.compression == Rle4 && info.bpp == 4)
        || (info.compression == BitFields && (info.bpp == 16 || info.bpp == 32));
    if (!compressionFitsDepth)
        SystemError(Texts::InvalidParameterCode, "compression does not fit the bit depth");
    if ((info.compression == Rle8 || info.compression == Rle4) && !info.BottomUp())
        SystemError(Texts::InvalidParameterCode, "run-length coded rows stored top-down");
    // A negative height only means "stored top-down"; INT32_MIN has no positive twin.
    if (info.width <= 0 || info.height == 0 || info.height == std::numeric_limits<std::int32_t>::min())
        InvalidBitmap("bad size");
}

// The channel masks of 16- and 32-bit pixels: after a 40-byte header, inside a longer one, or
// the fixed 5-5-5 and 8-8-8 layouts of uncompressed pixels. Returns where the colour table starts.
std::uint64_t ReadChannelMasks(FileBytes& bytes, const InfoHeader& info, PixelFormat& format)
{
    std::uint64_t position = FileHeaderSize + info.size;
    std::uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
    if (info.bpp == 32) {
        masks[0] = 0xFF0000;
        masks[1] = 0x00FF00;
        masks[2] = 0x0000FF;
    }
    if (info.compression == BitFields && info.size >= HeaderWithMasksSize) {
        std::copy(std::begin(info.masks), std::end(info.masks), masks);
    } else if (info.compression == BitFields) {
        const auto maskBytes = bytes.ReadExactly(position, MaskBytes);
        ByteReader reader(maskBytes);
        for (auto& mask : masks)
            mask = reader.U32();
        position += MaskBytes;
    }
    format.red = bmp::ChannelMask(masks[0]);
    format.green = bmp::ChannelMask(masks[1]);
    format.blue = bmp::ChannelMask(masks[2]);
    return position;
}

// Reads the colour table that starts at `tableStart` into the palette; returns where the pixels start.
std::uint64_t ReadColorTable(FileBytes& bytes, const InfoHeader& info, std::uint64_t tableStart,
    std::uint32_t pixelOffset, PixelFormat& format)
{
    const bool indexed = info.bpp <= 8;
    const std::uint64_t entrySize = info.Core() ? 3 : 4;
    // The core header has no colour count, and 0 in the longer one means "all 2^bpp colours".
    const bool countImplied = indexed && (info.Core() || info.colorsUsed == 0);
    std::uint64_t entries = countImplied ? 1u << info.bpp : info.Core() ? 0 : info.colorsUsed;
    std::uint64_t tableEnd = tableStart + entries * entrySize;
    // Writers of short tables without a count leave the pixel offset as the only hint of the
    // table's real length. An offset at the table's start (no colours at all) is a slip instead.
    if (countImplied && pixelOffset > tableStart && pixelOffset < tableEnd) {
        entries = (pixelOffset - tableStart) / entrySize;
        tableEnd = tableStart + entries * entrySize;
    }
    if (tableEnd > bytes.Size())
        throw Exception(Texts::StreamReadError, "file ends inside the colour table");
    // Entries past 2^bpp cannot be indexed, and a table given with deeper pixels is no more
    // than the picture's palette: neither needs reading.
    const std::uint64_t used = indexed ? std::min<std::uint64_t>(entries, 1u << info.bpp) : 0;
    const auto table = bytes.ReadExactly(tableStart, std::size_t(used * entrySize));
    for (std::size_t i = 0; i < used; ++i) {
        const std::uint8_t* entry = table.data() + i * entrySize;
        format.palette[i] = RGB(entry[2], entry[1], entry[0]);
    }
    if (pixelOffset > bytes.Size())
        InvalidBitmap("pixel offset past the end of the file");
    // An offset that points back into the headers or the table is a writer's slip: the pixels
    // follow the table.
    return std::max<std::uint64_t>(pixelOffset, tableEnd);
}

// The compressed pixels are held in memory and decoded row by row when a draw asks; nothing
// is allocated from the declared size, which a few bytes of stream can make enormous.
void ReadRunLengthPixels(FileBytes& bytes, const InfoHeader& info, const PixelFormat& format,
    std::uint64_t pixelStart, TBitmap& bitmap)
{
    const auto kind = info.compression == Rle8 ? bmp::RunLength::Rle8 : bmp::RunLength::Rle4;
    auto rows = AllocatingOrOutOfMemory("compressed pixels", [&] {
        std::vector<std::uint8_t> data(std::size_t(bytes.Size() - pixelStart));
        data.resize(bytes.ReadAt(pixelStart, data));
        return std::make_unique<bmp::RunLengthRows>(
            kind, format, std::move(data), int(info.width), int(info.Rows()));
    });
    bitmap.SetRowSource(int(info.width), int(info.Rows()), std::move(rows));
}

void ReadBitmap(std::unique_ptr<FileBytes> bytes, TBitmap& bitmap)
{
    if (bytes->Size() == 0) {
        bitmap.SetSize(0, 0);
        return;
    }
    const std::uint32_t pixelOffset = ReadFileHeader(*bytes);
    const InfoHeader info = ReadInfoHeader(*bytes);
    CheckInfoHeader(info);
    PixelFormat format;
    format.bpp = int(info.bpp);
    const std::uint64_t tableStart = ReadChannelMasks(*bytes, info, format);
    const std::uint64_t pixelStart = ReadColorTable(*bytes, info, tableStart, pixelOffset, format);

    if (info.compression == Rle8 || info.compression == Rle4) {
        ReadRunLengthPixels(*bytes, info, format, pixelStart, bitmap);
        return;
    }
    bmp::UncompressedRows::Layout layout;
    layout.width = int(info.width);
    layout.height = int(info.Rows());
    layout.bottomUp = info.BottomUp();
    layout.pixelStart = pixelStart;
    // Rows pad to 4 bytes; at most 2^33 for the widest 32-bit row, so 64 bits hold it.
    layout.rowStride = (std::uint64_t(info.width) * info.bpp + 31) / 32 * 4;
    auto rows = AllocatingOrOutOfMemory("row source",
        [&] { return std::make_unique<bmp::UncompressedRows>(std::move(bytes), format, layout); });
    bitmap.SetRowSource(layout.width, layout.height, std::move(rows));
}

} // namespace

void ReadBitmapFile(std::span<const std::uint8_t> bytes, TBitmap& bitmap)
{
    ReadBitmap(
        AllocatingOrOutOfMemory("copy of the file", [&] { return bmp::BytesInMemory(bytes); }), bitmap);
}

// The file stays open while the bitmap reads rows from it; it is closed with the bitmap's
// row source (when the bitmap is replaced, freed or made to hold its pixels in memory).
void ReadBitmapFile(const std::string& fileName, TBitmap& bitmap)
{
    ReadBitmap(bmp::BytesOfFile(fileName), bitmap);
}

} // namespace kv

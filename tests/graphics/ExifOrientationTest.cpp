// Reading the orientation out of an EXIF segment: each value in both byte orders, and every kind of
// damage reads as 1 (upright) without an error.
#include "platform/graphics/ExifOrientation.h"

#include "support/ExifSegment.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

using kv::test::ExifSegment;

// Checks ReadExifOrientation by comparing the number it returns for segments built in memory.
// Faults that ExifSegment can express are set through its chained calls; others are literal bytes,
// or are made on a finished segment when CutTo shortens a copy or PointDirectoryAt rewrites one
// field. Those altered segments start from one whose orientation is 6, so reading 1 from them
// means the fallback was taken.
std::vector<std::uint8_t> CutTo(std::vector<std::uint8_t> bytes, std::size_t size)
{
    // Works on a copy, so the caller's segment stays whole for the next cut.
    bytes.resize(size);
    return bytes;
}

TEST(ExifOrientation, ReadsEachValueInBothByteOrders)
{
    for (int value = 1; value <= 8; ++value) {
        SCOPED_TRACE(value);
        EXPECT_EQ(ReadExifOrientation(ExifSegment().Orientation(std::uint16_t(value)).Bytes()), value);
        EXPECT_EQ(
            ReadExifOrientation(ExifSegment().BigEndian().Orientation(std::uint16_t(value)).Bytes()), value);
    }
}

TEST(ExifOrientation, FindsTheTagWhereverTheDirectoryHoldsIt)
{
    // The last row declares 400 entries but holds two, so the count alone must not make the reader
    // reject the directory.
    const struct {
        const char* layout;
        std::vector<std::uint8_t> segment;
        int orientation;
    } cases[] = {
        {"after the make and model", ExifSegment().EntriesBefore(2).Orientation(6).Bytes(), 6},
        {"big-endian, after five other tags",
            ExifSegment().BigEndian().EntriesBefore(5).Orientation(8).Bytes(), 8},
        {"directory further into the segment", ExifSegment().DirectoryOffset(200).Orientation(3).Bytes(), 3},
        {"more entries declared than the segment holds, the tag among those it does",
            ExifSegment().EntriesBefore(1).DeclaredEntries(400).Orientation(5).Bytes(), 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        EXPECT_EQ(ReadExifOrientation(c.segment), c.orientation);
    }
}

// The segment with IFD0's offset (little-endian, after the signature and the byte order and magic) set to
// `offset`.
std::vector<std::uint8_t> PointDirectoryAt(std::vector<std::uint8_t> segment, std::uint32_t offset)
{
    // Lowest byte first: 0x0126 is stored as hex 26 01 00 00 at indexes 10 to 13, so the segment
    // needs at least 14 bytes.
    for (int i = 0; i < 4; ++i)
        segment[6 + 4 + std::size_t(i)] = std::uint8_t(offset >> (8 * i));
    return segment;
}

TEST(ExifOrientation, AnythingUnreadableIsUpright)
{
    const std::vector<std::uint8_t> valid = ExifSegment().EntriesBefore(1).Orientation(6).Bytes();
    const std::size_t orientationValue
        = valid.size() - 4 - 4; // before its padding and the next-directory offset
    const std::vector<std::uint8_t> garbage
        = {'E', 'x', 'i', 'f', 0, 0, 0x13, 0x99, 0xFF, 0x00, 0x42, 0x07, 0xFE};
    // Cut sizes add up the layout: 6 signature bytes, 8 of TIFF header, 2 of entry count, 12 per
    // entry. Thus 6 + 8 + 2 + 12 + 1 = 29 keeps the first entry and one byte of the orientation's
    // tag. TIFF offsets count from after the signature, so size - 6 is exactly the segment's end.
    const struct {
        const char* fault;
        std::vector<std::uint8_t> segment;
    } cases[] = {
        {"no bytes", {}},
        {"another kind of APP1 segment (XMP)", {'h', 't', 't', 'p', ':', '/', '/', 'n', 's', '.'}},
        {"the signature without its second zero", CutTo(valid, 5)},
        {"the signature alone", CutTo(valid, 6)},
        {"cut inside the TIFF header", CutTo(valid, 6 + 6)},
        {"garbage after the signature", garbage},
        {"an unknown byte order", ExifSegment().ByteOrderMark("IM").Orientation(6).Bytes()},
        {"not TIFF's magic number", ExifSegment().Magic(43).Orientation(6).Bytes()},
        {"directory offset at the segment's end", PointDirectoryAt(valid, std::uint32_t(valid.size() - 6))},
        {"directory offset far outside", ExifSegment().DirectoryOffset(0xFFFFFFF0).Orientation(6).Bytes()},
        {"cut inside the directory's entry count", CutTo(valid, 6 + 8 + 1)},
        {"cut inside the orientation entry's tag", CutTo(valid, 6 + 8 + 2 + 12 + 1)},
        {"cut inside the orientation's value", CutTo(valid, orientationValue + 1)},
        {"no orientation tag", ExifSegment().EntriesBefore(3).WithoutOrientation().Bytes()},
        {"no entries at all", ExifSegment().WithoutOrientation().Bytes()},
        {"many entries declared, none the tag, the segment ends first",
            ExifSegment().EntriesBefore(2).WithoutOrientation().DeclaredEntries(0xFFFF).Bytes()},
        {"value 0", ExifSegment().Orientation(0).Bytes()},
        {"value 9", ExifSegment().Orientation(9).Bytes()},
        {"value 0xFFFF", ExifSegment().BigEndian().Orientation(0xFFFF).Bytes()},
        {"type LONG instead of SHORT", ExifSegment().OrientationType(4).Orientation(6).Bytes()},
        {"two values", ExifSegment().OrientationType(3, 2).Orientation(6).Bytes()},
    };
    // If this segment already read as 1, the cut cases would pass without testing anything, so the
    // test stops here.
    ASSERT_EQ(ReadExifOrientation(valid), 6) << "the segment the cut cases start from";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        EXPECT_EQ(ReadExifOrientation(c.segment), 1);
    }
}

} // namespace
} // namespace kv

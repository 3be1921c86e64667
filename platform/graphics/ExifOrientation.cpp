// Reading the orientation tag out of an EXIF segment: every offset in it comes from the file and is
// checked against the segment's length before it is read.
#include "platform/graphics/ExifOrientation.h"

#include <algorithm>
#include <optional>

namespace kv {

namespace {

constexpr std::uint16_t TiffMagic = 42;
constexpr std::uint16_t OrientationTag = 0x0112;
constexpr std::uint16_t ShortType = 3;
constexpr std::uint64_t DirectoryEntrySize = 12; // tag, type, count, value or offset

// Reads of the TIFF structure in its own byte order, at offsets from its header; nothing for a
// read that would leave the bytes.
class TiffReader {
public:
    TiffReader(std::span<const std::uint8_t> bytes, bool bigEndian)
        : m_bytes(bytes)
        , m_bigEndian(bigEndian)
    {
    }

    std::optional<std::uint16_t> U16(std::uint64_t at) const
    {
        if (!Has(at, 2))
            return std::nullopt;
        const unsigned first = m_bytes[at], second = m_bytes[at + 1];
        return std::uint16_t(m_bigEndian ? first << 8 | second : second << 8 | first);
    }
    std::optional<std::uint32_t> U32(std::uint64_t at) const
    {
        const std::optional<std::uint16_t> first = U16(at), second = U16(at + 2);
        if (!first || !second)
            return std::nullopt;
        return m_bigEndian ? std::uint32_t(*first) << 16 | *second : std::uint32_t(*second) << 16 | *first;
    }

private:
    bool Has(std::uint64_t at, std::uint64_t count) const
    {
        return at <= m_bytes.size() && m_bytes.size() - at >= count;
    }

    std::span<const std::uint8_t> m_bytes;
    bool m_bigEndian;
};

// The value of the orientation entry in the directory at `directory`, or nothing.
std::optional<std::uint16_t> FindOrientation(const TiffReader& tiff, std::uint32_t directory)
{
    const std::optional<std::uint16_t> entries = tiff.U16(directory);
    for (std::uint64_t i = 0; entries && i < *entries; ++i) {
        const std::uint64_t entry = std::uint64_t(directory) + 2 + i * DirectoryEntrySize;
        const std::optional<std::uint16_t> tag = tiff.U16(entry);
        if (!tag)
            return std::nullopt; // the directory runs past the segment's end
        if (*tag != OrientationTag)
            continue;
        // One SHORT sits in the first two bytes of the entry's value field.
        if (tiff.U16(entry + 2) != ShortType || tiff.U32(entry + 4) != 1u)
            return std::nullopt;
        return tiff.U16(entry + 8);
    }
    return std::nullopt;
}

} // namespace

int ReadExifOrientation(std::span<const std::uint8_t> segment)
{
    if (segment.size() < ExifSignature.size()
        || !std::equal(ExifSignature.begin(), ExifSignature.end(), segment.begin()))
        return UprightOrientation;
    const std::span<const std::uint8_t> tiffBytes = segment.subspan(ExifSignature.size());
    if (tiffBytes.size() < 2 || tiffBytes[0] != tiffBytes[1] || (tiffBytes[0] != 'I' && tiffBytes[0] != 'M'))
        return UprightOrientation;
    const TiffReader tiff(tiffBytes, tiffBytes[0] == 'M');
    const std::optional<std::uint32_t> firstDirectory = tiff.U32(4);
    if (tiff.U16(2) != TiffMagic || !firstDirectory)
        return UprightOrientation;
    const std::optional<std::uint16_t> orientation = FindOrientation(tiff, *firstDirectory);
    if (!orientation || *orientation < 1 || *orientation > 8)
        return UprightOrientation;
    return *orientation;
}

} // namespace kv

// Builds the payload of an EXIF APP1 segment for tests, a field at a time:
// ExifSegment().BigEndian().Orientation(6).Bytes(). The default is a valid little-endian segment
// whose first directory (IFD0, right after the TIFF header) holds only the orientation tag, 1.
// WithApp1Segment puts a payload into JPEG bytes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace kv::test {

class ExifSegment {
public:
    ExifSegment& BigEndian()
    {
        m_bigEndian = true;
        return *this;
    }
    ExifSegment& Orientation(std::uint16_t value)
    {
        m_orientation = value;
        return *this;
    }
    // The orientation entry's type (3: SHORT) and count (1).
    ExifSegment& OrientationType(std::uint16_t type, std::uint32_t count = 1)
    {
        m_orientationType = type;
        m_orientationCount = count;
        return *this;
    }
    ExifSegment& WithoutOrientation()
    {
        m_hasOrientation = false;
        return *this;
    }
    // Other tags (the camera's make, model, …) before the orientation entry.
    ExifSegment& EntriesBefore(int count)
    {
        m_entriesBefore = count;
        return *this;
    }
    // The directory's entry count, when it should not match the entries written.
    ExifSegment& DeclaredEntries(std::uint16_t count)
    {
        m_declaredEntries = count;
        return *this;
    }
    // IFD0's offset from the TIFF header's start (8: right after it); the directory is written
    // there when that lies within 64 KB, otherwise after the header all the same.
    ExifSegment& DirectoryOffset(std::uint32_t offset)
    {
        m_directoryOffset = offset;
        return *this;
    }
    ExifSegment& ByteOrderMark(std::string mark)
    {
        m_byteOrderMark = std::move(mark);
        return *this;
    }
    ExifSegment& Magic(std::uint16_t value)
    {
        m_magic = value;
        return *this;
    }

    std::vector<std::uint8_t> Bytes() const
    {
        std::vector<std::uint8_t> bytes = {'E', 'x', 'i', 'f', 0, 0};
        const std::size_t tiff = bytes.size();
        const std::string mark = m_byteOrderMark.value_or(m_bigEndian ? "MM" : "II");
        bytes.insert(bytes.end(), mark.begin(), mark.end());
        Put16(bytes, m_magic);
        Put32(bytes, m_directoryOffset);
        if (m_directoryOffset < 0x10000)
            bytes.resize(std::max(bytes.size(), tiff + m_directoryOffset));
        const int entries = m_entriesBefore + (m_hasOrientation ? 1 : 0);
        Put16(bytes, m_declaredEntries.value_or(std::uint16_t(entries)));
        for (int i = 0; i < m_entriesBefore; ++i) {
            // An ASCII value of four bytes sits in the entry itself.
            Put16(bytes, std::uint16_t(0x010F + i % 2));
            Put16(bytes, 2);
            Put32(bytes, 4);
            bytes.insert(bytes.end(), {'C', 'a', 'm', 0});
        }
        if (m_hasOrientation) {
            Put16(bytes, 0x0112);
            Put16(bytes, m_orientationType);
            Put32(bytes, m_orientationCount);
            Put16(bytes, m_orientation); // a SHORT fills the value field's first two bytes
            Put16(bytes, 0);
        }
        Put32(bytes, 0); // no further directory
        return bytes;
    }

private:
    void Put16(std::vector<std::uint8_t>& bytes, std::uint16_t value) const
    {
        const std::uint8_t high = std::uint8_t(value >> 8), low = std::uint8_t(value);
        bytes.insert(bytes.end(),
            m_bigEndian ? std::initializer_list<std::uint8_t> {high, low}
                        : std::initializer_list<std::uint8_t> {low, high});
    }
    void Put32(std::vector<std::uint8_t>& bytes, std::uint32_t value) const
    {
        const auto high = std::uint16_t(value >> 16), low = std::uint16_t(value);
        Put16(bytes, m_bigEndian ? high : low);
        Put16(bytes, m_bigEndian ? low : high);
    }

    bool m_bigEndian = false;
    std::optional<std::string> m_byteOrderMark;
    std::uint16_t m_magic = 42;
    std::uint32_t m_directoryOffset = 8;
    int m_entriesBefore = 0;
    std::optional<std::uint16_t> m_declaredEntries;
    bool m_hasOrientation = true;
    std::uint16_t m_orientation = 1;
    std::uint16_t m_orientationType = 3;
    std::uint32_t m_orientationCount = 1;
};

// `jpeg` with an APP1 segment holding `payload` right after its start-of-image marker, where
// cameras put their EXIF segment.
inline std::vector<std::uint8_t> WithApp1Segment(
    std::vector<std::uint8_t> jpeg, const std::vector<std::uint8_t>& payload)
{
    if (payload.size() > 0xFFFF - 2)
        throw std::length_error("an APP1 payload holds at most 65533 bytes");
    const std::size_t length = payload.size() + 2;
    std::vector<std::uint8_t> segment = {0xFF, 0xE1, std::uint8_t(length >> 8), std::uint8_t(length)};
    segment.insert(segment.end(), payload.begin(), payload.end());
    jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
    return jpeg;
}

} // namespace kv::test

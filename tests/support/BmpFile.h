// Builds Windows bitmap files for tests, a field at a time: BmpFile().Height(-2).Bytes(). The
// default is a valid 2×1 24-bit file (red, green) with a 40-byte header; offsets and sizes follow
// whatever was set unless they are set themselves.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kv::test {

class BmpFile {
public:
    BmpFile& Signature(std::string value)
    {
        m_signature = std::move(value);
        return *this;
    }
    // 12 gives the core header (16-bit sizes, 3-byte palette entries); 40 and longer the
    // information header, with the masks inside from 52 bytes on.
    BmpFile& HeaderSize(std::uint32_t value)
    {
        m_headerSize = value;
        return *this;
    }
    BmpFile& Width(std::int32_t value)
    {
        m_width = value;
        return *this;
    }
    BmpFile& Height(std::int32_t value)
    {
        m_height = value;
        return *this;
    }
    BmpFile& Planes(std::uint16_t value)
    {
        m_planes = value;
        return *this;
    }
    BmpFile& BitCount(std::uint16_t value)
    {
        m_bitCount = value;
        return *this;
    }
    BmpFile& Compression(std::uint32_t value)
    {
        m_compression = value;
        return *this;
    }
    BmpFile& ColorsUsed(std::uint32_t value)
    {
        m_colorsUsed = value;
        return *this;
    }
    // Red, green, blue: inside a header of 52 bytes or more, otherwise right after the header.
    BmpFile& Masks(std::uint32_t red, std::uint32_t green, std::uint32_t blue)
    {
        m_masks = {red, green, blue};
        return *this;
    }
    // Colours as 0xRRGGBB, written blue first.
    BmpFile& Palette(std::vector<std::uint32_t> colors)
    {
        m_palette = std::move(colors);
        return *this;
    }
    BmpFile& PixelOffset(std::uint32_t value)
    {
        m_pixelOffset = value;
        return *this;
    }
    BmpFile& FileSizeField(std::uint32_t value)
    {
        m_fileSizeField = value;
        return *this;
    }
    // The bytes after the table, exactly as given (rows with their padding, or an RLE stream).
    BmpFile& Pixels(std::vector<std::uint8_t> bytes)
    {
        m_pixels = std::move(bytes);
        return *this;
    }

    std::vector<std::uint8_t> Bytes() const
    {
        std::vector<std::uint8_t> header;
        const bool core = m_headerSize == 12;
        U32(header, m_headerSize);
        if (core) {
            U16(header, std::uint16_t(m_width));
            U16(header, std::uint16_t(m_height));
            U16(header, m_planes);
            U16(header, m_bitCount);
        } else {
            U32(header, std::uint32_t(m_width));
            U32(header, std::uint32_t(m_height));
            U16(header, m_planes);
            U16(header, m_bitCount);
            U32(header, m_compression);
            U32(header, std::uint32_t(m_pixels.size()));
            U32(header, 3779);
            U32(header, 3779);
            U32(header, m_colorsUsed);
            U32(header, 0);
            if (m_headerSize >= 52)
                for (const std::uint32_t mask : m_masks.value_or(std::vector<std::uint32_t>(3, 0)))
                    U32(header, mask);
            header.resize(m_headerSize, 0);
        }
        if (m_masks && m_headerSize < 52)
            for (const std::uint32_t mask : *m_masks)
                U32(header, mask);
        for (const std::uint32_t color : m_palette) {
            header.push_back(std::uint8_t(color));
            header.push_back(std::uint8_t(color >> 8));
            header.push_back(std::uint8_t(color >> 16));
            if (!core)
                header.push_back(0);
        }

        const std::uint32_t pixelOffset = m_pixelOffset.value_or(14 + std::uint32_t(header.size()));
        const auto total = std::uint32_t(14 + header.size() + m_pixels.size());
        std::vector<std::uint8_t> file(m_signature.begin(), m_signature.end());
        U32(file, m_fileSizeField.value_or(total));
        U32(file, 0);
        U32(file, pixelOffset);
        file.insert(file.end(), header.begin(), header.end());
        file.insert(file.end(), m_pixels.begin(), m_pixels.end());
        return file;
    }

private:
    static void U16(std::vector<std::uint8_t>& out, std::uint16_t value)
    {
        out.push_back(std::uint8_t(value));
        out.push_back(std::uint8_t(value >> 8));
    }
    static void U32(std::vector<std::uint8_t>& out, std::uint32_t value)
    {
        U16(out, std::uint16_t(value));
        U16(out, std::uint16_t(value >> 16));
    }

    std::string m_signature = "BM";
    std::uint32_t m_headerSize = 40;
    std::int32_t m_width = 2;
    std::int32_t m_height = 1;
    std::uint16_t m_planes = 1;
    std::uint16_t m_bitCount = 24;
    std::uint32_t m_compression = 0;
    std::uint32_t m_colorsUsed = 0;
    std::optional<std::vector<std::uint32_t>> m_masks;
    std::vector<std::uint32_t> m_palette;
    std::optional<std::uint32_t> m_pixelOffset;
    std::optional<std::uint32_t> m_fileSizeField;
    std::vector<std::uint8_t> m_pixels {0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0x00};
};

} // namespace kv::test

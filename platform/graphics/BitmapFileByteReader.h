// Little-endian reads over a piece of a bitmap file held in memory. Every read checks what is
// left, so running off the end is decided here once: it is a stream read error.
#pragma once

#include "platform/runtime/Exception.h"
#include "platform/runtime/Texts.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace kv::bmp {

class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> bytes)
        : m_bytes(bytes)
    {
    }

    std::uint8_t U8()
    {
        Need(1);
        return m_bytes[m_pos++];
    }
    std::uint16_t U16()
    {
        Need(2);
        const auto value = std::uint16_t(m_bytes[m_pos] | m_bytes[m_pos + 1] << 8);
        m_pos += 2;
        return value;
    }
    // Two statements on purpose: the operands of | are not evaluated in a fixed order.
    std::uint32_t U32()
    {
        const std::uint32_t low = U16();
        return low | std::uint32_t(U16()) << 16;
    }
    std::int32_t I32() { return std::int32_t(U32()); }
    void Skip(std::size_t count)
    {
        Need(count);
        m_pos += count;
    }
    std::size_t Position() const { return m_pos; }

private:
    void Need(std::size_t count) const
    {
        if (m_bytes.size() - m_pos < count)
            throw Exception(Texts::StreamReadError, "file ends early");
    }

    std::span<const std::uint8_t> m_bytes;
    std::size_t m_pos = 0;
};

} // namespace kv::bmp

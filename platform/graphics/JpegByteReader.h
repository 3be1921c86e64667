// Compressed JPEG data from its start, in memory or read from a file through one buffer, for the
// readers that walk a file's markers without libjpeg (JpegRestartBand, JpegMultiScanCrop).
#pragma once

#include "platform/runtime/Exception.h"
#include "platform/runtime/ReadOnlyFile.h"
#include "platform/runtime/RunServices.h"

#include <cstdint>
#include <span>
#include <vector>

namespace kv {

class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> bytes)
        : m_available(bytes)
        , m_size(bytes.size())
    {
    }
    explicit ByteReader(const ReadOnlyFile& file)
        : m_size(file.Size())
        , m_file(&file)
        , m_buffer(64 * 1024)
    {
    }

    // The data's whole size as far as known beforehand (0: unknown).
    std::uint64_t Size() const { return m_size; }

    // The offset of the next byte from the data's start.
    std::uint64_t Position() const { return (m_file ? m_filePosition : m_size) - m_available.size(); }

    // The bytes from the current position to the end of what is at hand: empty at the end of the
    // data (or when the file cannot be read).
    std::span<const std::uint8_t> Available()
    {
        if (m_available.empty() && m_file)
            Refill();
        return m_available;
    }
    void Advance(std::size_t count) { m_available = m_available.subspan(count); }

    bool Next(std::uint8_t& byte)
    {
        if (Available().empty())
            return false;
        byte = m_available.front();
        Advance(1);
        return true;
    }

private:
    void Refill()
    {
        std::size_t count = 0;
        try {
            count = m_file->ReadAt(m_filePosition, m_buffer);
        } catch (const Exception&) {
            return; // a file that cannot be read ends here; the whole decode reports it
        }
        m_filePosition += count;
        m_available = std::span<const std::uint8_t>(m_buffer.data(), count);
        PauseInLongWork();
    }

    std::span<const std::uint8_t> m_available;
    std::uint64_t m_size = 0;
    const ReadOnlyFile* m_file = nullptr;
    std::uint64_t m_filePosition = 0;
    std::vector<std::uint8_t> m_buffer;
};

} // namespace kv

// Random access to the bytes of a bitmap file: an open file (ReadOnlyFile), or a copy in
// memory. The size is fixed when the bytes are opened; nothing past it is ever read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace kv::bmp {

class FileBytes {
public:
    virtual ~FileBytes() = default;
    std::uint64_t Size() const { return m_size; }

    // Copies what lies at [offset, offset + destination.size()) inside Size(); returns how many
    // bytes that was (fewer near the end, 0 past it). Raises a stream read error on an I/O error.
    std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> destination);

    // Exactly `count` bytes at `offset`, or a stream read error when the file ends first.
    std::vector<std::uint8_t> ReadExactly(std::uint64_t offset, std::size_t count);

protected:
    explicit FileBytes(std::uint64_t size)
        : m_size(size)
    {
    }
    // Called with a range inside Size() only.
    virtual std::size_t ReadInside(std::uint64_t offset, std::span<std::uint8_t> destination) = 0;

private:
    std::uint64_t m_size;
};

// A copy of the bytes, owned.
std::unique_ptr<FileBytes> BytesInMemory(std::span<const std::uint8_t> bytes);

// The file opened read-only; raises "cannot open" with the name when it cannot be opened or is
// not a regular file.
std::unique_ptr<FileBytes> BytesOfFile(const std::string& fileName);

} // namespace kv::bmp

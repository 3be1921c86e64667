// A regular file opened for reading only: the one way the platform reads a file a piece at a
// time. Other readers may have it open too; it is closed with its owner. Reads name their offset,
// so the file has no position of its own. The system's side lives in the .posix and .windows twins.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace kv {

class ReadOnlyFile {
public:
    // How the file will be read, a hint for the system's read-ahead.
    enum class Access { Random, Sequential };

    // Opens `path`. Raises the platform's "cannot open" error with the name when it cannot be
    // opened or is not a regular file (a folder, a FIFO, a device); a FIFO is never waited for.
    static ReadOnlyFile Open(std::string_view path, Access access = Access::Random);

    ReadOnlyFile(ReadOnlyFile&& other) noexcept;
    ReadOnlyFile& operator=(ReadOnlyFile&& other) noexcept;
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
    ~ReadOnlyFile();

    // The file's size as it is now (it may change while the file is open).
    std::uint64_t Size() const;

    // Fills `destination` from `offset` on, as far as the file goes: returns how many bytes that
    // was (fewer only at the end of the file, 0 past it). Interrupted and short reads are taken up
    // again; an I/O error raises the platform's stream read error.
    std::size_t ReadAt(std::uint64_t offset, std::span<std::byte> destination) const;
    std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> destination) const
    {
        return ReadAt(offset, std::as_writable_bytes(destination));
    }

private:
    explicit ReadOnlyFile(std::intptr_t handle)
        : m_handle(handle)
    {
    }

    std::intptr_t m_handle; // the system's handle of the open file; -1 once moved from
};

} // namespace kv

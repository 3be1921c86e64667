// The two kinds of bitmap-file bytes: a copy in memory and an open file read at offsets.
#include "platform/graphics/BitmapFileBytes.h"

#include "platform/runtime/Exception.h"
#include "platform/runtime/ReadOnlyFile.h"
#include "platform/runtime/Texts.h"

#include <algorithm>
#include <utility>

namespace kv::bmp {

std::size_t FileBytes::ReadAt(std::uint64_t offset, std::span<std::uint8_t> destination)
{
    // Past this check `m_size - offset` cannot wrap below zero.
    if (offset >= m_size)
        return 0;
    // The minimum is taken in 64 bits and never exceeds the destination's size, so the cast loses
    // nothing: size 100, offset 90 and a 16-byte destination give 10.
    const auto count = std::size_t(std::min<std::uint64_t>(destination.size(), m_size - offset));
    return ReadInside(offset, destination.first(count));
}

std::vector<std::uint8_t> FileBytes::ReadExactly(std::uint64_t offset, std::size_t count)
{
    // Compared by subtraction, since `offset + count` could wrap; zero bytes at exactly the end
    // pass and give an empty vector. Checking first also keeps an oversized count from being
    // allocated.
    if (offset > m_size || m_size - offset < count)
        throw Exception(Texts::StreamReadError, "file ends early");
    std::vector<std::uint8_t> bytes(count);
    // The range was checked above, so ReadAt does not clamp it; only a short ReadInside can make
    // the counts differ.
    if (ReadAt(offset, bytes) != count)
        throw Exception(Texts::StreamReadError, "file shrank while being read");
    return bytes;
}

namespace {

class MemoryBytes final : public FileBytes {
public:
    explicit MemoryBytes(std::span<const std::uint8_t> bytes)
        : FileBytes(bytes.size())
        , m_bytes(bytes.begin(), bytes.end())
    {
    }

private:
    std::size_t ReadInside(std::uint64_t offset, std::span<std::uint8_t> destination) override
    {
        // ReadAt has already cut the range to the size, which equals the copy's length.
        std::copy_n(m_bytes.begin() + std::ptrdiff_t(offset), destination.size(), destination.begin());
        return destination.size();
    }

    std::vector<std::uint8_t> m_bytes;
};

class OpenFileBytes final : public FileBytes {
public:
    // The base is initialised before `m_file`, so the size is taken before the file is moved from.
    explicit OpenFileBytes(ReadOnlyFile file)
        : FileBytes(file.Size())
        , m_file(std::move(file))
    {
    }

private:
    // A file that shrinks after opening reads short here; the missing bytes count as absent.
    std::size_t ReadInside(std::uint64_t offset, std::span<std::uint8_t> destination) override
    {
        return m_file.ReadAt(offset, destination);
    }

    ReadOnlyFile m_file;
};

} // namespace

std::unique_ptr<FileBytes> BytesInMemory(std::span<const std::uint8_t> bytes)
{
    return std::make_unique<MemoryBytes>(bytes);
}

std::unique_ptr<FileBytes> BytesOfFile(const std::string& fileName)
{
    return std::make_unique<OpenFileBytes>(ReadOnlyFile::Open(fileName));
}

} // namespace kv::bmp

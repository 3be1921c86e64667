// The two kinds of bitmap-file bytes: a copy in memory and an open file read with pread.
#include "platform/graphics/BitmapFileBytes.h"

#include "platform/runtime/Exception.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/Texts.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv::bmp {

std::size_t FileBytes::ReadAt(std::uint64_t offset, std::span<std::uint8_t> destination)
{
    if (offset >= m_size)
        return 0;
    const auto count = std::size_t(std::min<std::uint64_t>(destination.size(), m_size - offset));
    return ReadInside(offset, destination.first(count));
}

std::vector<std::uint8_t> FileBytes::ReadExactly(std::uint64_t offset, std::size_t count)
{
    if (offset > m_size || m_size - offset < count)
        throw Exception(Texts::StreamReadError, "file ends early");
    std::vector<std::uint8_t> bytes(count);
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
        std::copy_n(m_bytes.begin() + std::ptrdiff_t(offset), destination.size(), destination.begin());
        return destination.size();
    }

    std::vector<std::uint8_t> m_bytes;
};

class OpenFileBytes final : public FileBytes {
public:
    OpenFileBytes(int fd, std::uint64_t size)
        : FileBytes(size)
        , m_fd(fd)
    {
    }
    ~OpenFileBytes() override { ::close(m_fd); }
    OpenFileBytes(const OpenFileBytes&) = delete;
    OpenFileBytes& operator=(const OpenFileBytes&) = delete;

private:
    // A file that shrinks after opening reads short here; the missing bytes count as absent.
    std::size_t ReadInside(std::uint64_t offset, std::span<std::uint8_t> destination) override
    {
        std::size_t done = 0;
        while (done < destination.size()) {
            const ssize_t got
                = ::pread(m_fd, destination.data() + done, destination.size() - done, off_t(offset + done));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                throw Exception(Texts::StreamReadError, std::strerror(errno));
            if (got == 0)
                break;
            done += std::size_t(got);
        }
        return done;
    }

    int m_fd;
};

} // namespace

std::unique_ptr<FileBytes> BytesInMemory(std::span<const std::uint8_t> bytes)
{
    return std::make_unique<MemoryBytes>(bytes);
}

std::unique_ptr<FileBytes> BytesOfFile(const std::string& fileName)
{
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw Exception(FormatText(Texts::FileCannotOpen, {fileName}), std::strerror(errno));
    struct stat status { };
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        throw Exception(FormatText(Texts::FileCannotOpen, {fileName}), "not a regular file");
    }
    try {
        return std::make_unique<OpenFileBytes>(fd, std::uint64_t(status.st_size));
    } catch (...) {
        ::close(fd);
        throw;
    }
}

} // namespace kv::bmp

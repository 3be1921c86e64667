// ReadOnlyFile on POSIX systems: open, fstat and pread.
#include "platform/runtime/ReadOnlyFile.h"

#include "platform/runtime/Exception.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/Texts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

namespace kv {

namespace {

int Descriptor(std::intptr_t handle)
{
    return int(handle);
}

} // namespace

ReadOnlyFile ReadOnlyFile::Open(std::string_view path, Access access)
{
    // The view need not end in a NUL, which open requires, so the name is copied; the error texts
    // use the copy too.
    const std::string name(path);
    // Without O_NONBLOCK opening a FIFO would wait for a writer; for a regular file it changes nothing.
    const int descriptor = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0)
        throw Exception(FormatText(Texts::FileCannotOpen, {name}), std::strerror(errno));
    // From here the object owns the descriptor, so the throw below closes it through the
    // destructor.
    ReadOnlyFile file(descriptor);
    struct stat status { };
    // A read-only open also succeeds on folders and FIFOs, so the kind is checked on the
    // descriptor itself, which cannot turn into another file as a name could.
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode))
        throw Exception(FormatText(Texts::FileCannotOpen, {name}), "not a regular file");
    if (access == Access::Sequential)
        ::posix_fadvise(descriptor, 0, 0, POSIX_FADV_SEQUENTIAL);
    return file;
}

ReadOnlyFile::ReadOnlyFile(ReadOnlyFile&& other) noexcept
    : m_handle(std::exchange(other.m_handle, -1))
{
}

ReadOnlyFile& ReadOnlyFile::operator=(ReadOnlyFile&& other) noexcept
{
    // Without this check a self-move would close the descriptor and then keep its number.
    if (this != &other) {
        if (m_handle >= 0)
            ::close(Descriptor(m_handle));
        m_handle = std::exchange(other.m_handle, -1);
    }
    return *this;
}

ReadOnlyFile::~ReadOnlyFile()
{
    if (m_handle >= 0)
        ::close(Descriptor(m_handle));
}

std::uint64_t ReadOnlyFile::Size() const
{
    struct stat status { };
    // A failed fstat gives 0, the same answer as an empty file.
    if (::fstat(Descriptor(m_handle), &status) != 0 || status.st_size < 0)
        return 0;
    return std::uint64_t(status.st_size);
}

std::size_t ReadOnlyFile::ReadAt(std::uint64_t offset, std::span<std::byte> destination) const
{
    std::size_t done = 0;
    // One pread may bring less than asked: 100 bytes wanted from offset 0 of a 60-byte file bring
    // 60, then 0, and the result is 60.
    while (done < destination.size()) {
        const ssize_t count = ::pread(
            Descriptor(m_handle), destination.data() + done, destination.size() - done, off_t(offset + done));
        // A signal came before any byte was read; done is unchanged, so the same request is made
        // again.
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            throw Exception(Texts::StreamReadError, std::strerror(errno));
        if (count == 0)
            break;
        done += std::size_t(count);
    }
    return done;
}

} // namespace kv

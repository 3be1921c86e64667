// ReadOnlyFile on Windows: CreateFileW sharing reads only (a file another program is writing
// cannot be opened, as the platform has always refused it), GetFileSizeEx and ReadFile at an
// offset.
#include "platform/runtime/ReadOnlyFile.h"

#include "platform/runtime/Exception.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/Texts.h"
#include "platform/runtime/WideText.h"

#include "platform/runtime/Win32Api.h"

#include <string>
#include <utility>

namespace kv {

namespace {

HANDLE Handle(std::intptr_t handle)
{
    return reinterpret_cast<HANDLE>(handle);
}

// Handles are compared with this one value, not by sign as the POSIX twin does with its
// descriptors.
constexpr std::intptr_t Closed = -1; // INVALID_HANDLE_VALUE

} // namespace

ReadOnlyFile ReadOnlyFile::Open(std::string_view path, Access access)
{
    const std::string name(path);
    // Both flags only guide the system's caching and read-ahead; the bytes read are the same with
    // either.
    const DWORD flags = access == Access::Sequential ? FILE_FLAG_SEQUENTIAL_SCAN : FILE_FLAG_RANDOM_ACCESS;
    // A folder cannot be opened without FILE_FLAG_BACKUP_SEMANTICS, so it fails here already.
    const HANDLE handle = ::CreateFileW(WidePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        throw Exception(FormatText(Texts::FileCannotOpen, {name}), SystemErrorMessage(::GetLastError()));
    // Ownership passes to the object before the type check, so the throw below closes the handle
    // through the destructor.
    ReadOnlyFile file(reinterpret_cast<std::intptr_t>(handle));
    // CreateFileW also opens devices and pipes by name; only a disk file has the size and offsets
    // the other methods count on.
    if (::GetFileType(handle) != FILE_TYPE_DISK)
        throw Exception(FormatText(Texts::FileCannotOpen, {name}), "not a regular file");
    return file;
}

ReadOnlyFile::ReadOnlyFile(ReadOnlyFile&& other) noexcept
    : m_handle(std::exchange(other.m_handle, Closed))
{
}

ReadOnlyFile& ReadOnlyFile::operator=(ReadOnlyFile&& other) noexcept
{
    // A self-move would otherwise close the handle and go on holding its old value.
    if (this != &other) {
        if (m_handle != Closed)
            ::CloseHandle(Handle(m_handle));
        m_handle = std::exchange(other.m_handle, Closed);
    }
    return *this;
}

ReadOnlyFile::~ReadOnlyFile()
{
    if (m_handle != Closed)
        ::CloseHandle(Handle(m_handle));
}

std::uint64_t ReadOnlyFile::Size() const
{
    LARGE_INTEGER size {};
    // A size the system does not give is reported as 0, like an empty file's.
    if (!::GetFileSizeEx(Handle(m_handle), &size) || size.QuadPart < 0)
        return 0;
    return std::uint64_t(size.QuadPart);
}

std::size_t ReadOnlyFile::ReadAt(std::uint64_t offset, std::span<std::byte> destination) const
{
    std::size_t done = 0;
    while (done < destination.size()) {
        const std::uint64_t at = offset + done;
        // The handle was opened without FILE_FLAG_OVERLAPPED, so ReadFile still waits for the
        // data; the structure only carries the offset. It takes it in two 32-bit halves: 5 GiB
        // (0x140000000) is Offset 0x40000000 and OffsetHigh 1.
        OVERLAPPED position {};
        position.Offset = DWORD(at);
        position.OffsetHigh = DWORD(at >> 32);
        const std::size_t want = destination.size() - done;
        // ReadFile counts in 32 bits while the span may be larger, so one call asks for at most 1
        // GiB: 2.5 GiB goes as 1, 1 and 0.5 GiB.
        const DWORD chunk = want > (1u << 30) ? DWORD(1u << 30) : DWORD(want);
        DWORD count = 0;
        if (!::ReadFile(Handle(m_handle), destination.data() + done, chunk, &count, &position)) {
            const DWORD error = ::GetLastError();
            // With an offset given, a read starting at or past the end fails with this code
            // instead of returning 0 bytes; it ends the loop normally, with what was read so far.
            if (error == ERROR_HANDLE_EOF)
                break;
            throw Exception(Texts::StreamReadError, SystemErrorMessage(error));
        }
        if (count == 0)
            break;
        done += count;
    }
    return done;
}

} // namespace kv

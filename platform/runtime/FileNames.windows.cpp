// File names and the file system on Windows: UTF-8 names with "\", "/" and ":" as separators, asked
// through the W functions so that every name works, not only those of the ANSI code page.
#include "platform/runtime/FileNames.h"

#include "platform/runtime/WideText.h"

#include "platform/runtime/Win32Api.h"

#include <cstdint>
#include <optional>
#include <utility>

namespace kv {

const FileNameRules& SystemFileNames()
{
    return WindowsUtf8FileNames;
}

bool IsRegularFile(const std::string& name)
{
    const DWORD attributes = ::GetFileAttributesW(WidePath(name).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES
        && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

bool IsFolder(const std::string& name)
{
    const DWORD attributes = ::GetFileAttributesW(WidePath(name).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

namespace {

// The volume and index that tell a file apart, links followed; nothing when it cannot be opened.
std::optional<std::pair<DWORD, std::uint64_t>> FileIdentity(const std::string& name)
{
    // No access asked for, every sharing allowed: the file's identity only, whoever holds it open.
    const HANDLE file
        = ::CreateFileW(WidePath(name).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    BY_HANDLE_FILE_INFORMATION information {};
    const BOOL known = ::GetFileInformationByHandle(file, &information);
    ::CloseHandle(file);
    if (!known)
        return std::nullopt;
    return std::make_pair(information.dwVolumeSerialNumber,
        std::uint64_t(information.nFileIndexHigh) << 32 | information.nFileIndexLow);
}

} // namespace

bool IsSameFile(const std::string& name, const std::string& other)
{
    const auto first = FileIdentity(name);
    return first && first == FileIdentity(other);
}

std::string AbsoluteFileName(const std::string& name)
{
    const std::wstring wide = WidePath(name);
    const DWORD length = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (name.empty() || length == 0)
        return name;
    std::wstring full(length, L'\0');
    const DWORD written = ::GetFullPathNameW(wide.c_str(), length, full.data(), nullptr);
    if (written == 0 || written >= length)
        return name;
    full.resize(written);
    return Utf8FromWide(full);
}

} // namespace kv

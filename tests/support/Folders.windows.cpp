// The Windows half of Folders.h: FindFirstFileW, DeleteFileW and RemoveDirectoryW on the
// "\\?\" form of the path, which has no length limit.
#include "support/Folders.h"

#include "support/Utf8Path.h"

#include <algorithm>
#include <system_error>

#include "platform/runtime/Win32Api.h"

namespace kv::test {

namespace {

// Lists and removes folders through Win32 calls on an absolute path behind the "\\?\" prefix. Both
// public functions convert their argument once, and child paths are then built by appending to
// that string, so a whole tree stays in the long form. A listing is read completely into a vector
// before anything acts on it, and removal goes depth first.
std::wstring LongForm(const std::filesystem::path& path)
{
    // Windows does not tidy a path behind the prefix, so a relative path or a "/" has to be
    // settled before it is added.
    const std::wstring absolute = std::filesystem::absolute(path).make_preferred().native();
    if (absolute.starts_with(L"\\\\?\\"))
        return absolute;
    // A share drops its two leading backslashes: "\\server\share" becomes "\\?\UNC\server\share".
    if (absolute.starts_with(L"\\\\"))
        return L"\\\\?\\UNC\\" + absolute.substr(2);
    return L"\\\\?\\" + absolute;
}

// The entries of a folder given in the long form, without "." and "..".
std::vector<WIN32_FIND_DATAW> Entries(const std::wstring& folder)
{
    std::vector<WIN32_FIND_DATAW> entries;
    WIN32_FIND_DATAW found;
    const HANDLE search = ::FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        if (::GetLastError() != ERROR_FILE_NOT_FOUND)
            throw std::filesystem::filesystem_error("cannot list the folder", Utf8Path(""),
                std::error_code(int(::GetLastError()), std::system_category()));
        return entries;
    }
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..")
            entries.push_back(found);
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return entries;
}

// Empties the folder but leaves the folder itself to the caller, as RemoveDirectoryW takes only an
// empty one.
void RemoveBelow(const std::wstring& folder)
{
    for (const WIN32_FIND_DATAW& entry : Entries(folder)) {
        const std::wstring path = folder + L"\\" + entry.cFileName;
        // A read-only file is not deleted until the attribute is gone.
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_READONLY)
            ::SetFileAttributesW(path.c_str(), entry.dwFileAttributes & ~DWORD(FILE_ATTRIBUTE_READONLY));
        // A junction or folder link is a reparse point: the link is removed and its target is not
        // entered.
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            && !(entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
            RemoveBelow(path);
            ::RemoveDirectoryW(path.c_str());
        } else if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            ::RemoveDirectoryW(path.c_str());
        } else {
            ::DeleteFileW(path.c_str());
        }
    }
}

} // namespace

std::vector<std::string> FolderNames(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const WIN32_FIND_DATAW& entry : Entries(LongForm(folder)))
        names.push_back(Utf8Text(std::filesystem::path(entry.cFileName)));
    std::sort(names.begin(), names.end());
    return names;
}

void RemoveFolder(const std::filesystem::path& folder)
{
    const std::wstring longForm = LongForm(folder);
    // Without this test a missing folder would make Entries throw.
    if (::GetFileAttributesW(longForm.c_str()) == INVALID_FILE_ATTRIBUTES)
        return;
    RemoveBelow(longForm);
    ::RemoveDirectoryW(longForm.c_str());
}

} // namespace kv::test

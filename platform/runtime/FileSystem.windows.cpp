// File names and the file system on Windows: UTF-8 names with "\" and ":" as separators, asked
// through the W functions so that every name works, not only those of the ANSI code page.
#include "platform/runtime/FileNames.h"

#include "platform/runtime/WideText.h"

#include <windows.h>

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

} // namespace kv

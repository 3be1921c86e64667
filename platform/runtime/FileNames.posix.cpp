// File names and the file system on POSIX systems.
#include "platform/runtime/FileNames.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace kv {

// Asks stat about files and folders, so a link counts as its target and a failed look-up gives
// false; absolute names are joined as text, so the file need not exist.
const FileNameRules& SystemFileNames()
{
    return PosixFileNames;
}

bool IsRegularFile(const std::string& name)
{
    struct stat status { };
    return ::stat(name.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool IsFolder(const std::string& name)
{
    struct stat status { };
    return ::stat(name.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool IsSameFile(const std::string& name, const std::string& other)
{
    struct stat first { };
    struct stat second { };
    // Inode numbers are unique only within one device, so both must match.
    return ::stat(name.c_str(), &first) == 0 && ::stat(other.c_str(), &second) == 0
        && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

std::string AbsoluteFileName(const std::string& name)
{
    if (name.empty() || name.front() == '/')
        return name;
    std::string folder(4096, '\0');
    while (!::getcwd(folder.data(), folder.size())) {
        // ERANGE means only that the buffer is too small; other failures give the name back
        // unchanged.
        if (errno != ERANGE)
            return name;
        folder.resize(folder.size() * 2);
    }
    // Cuts the zero padding, which would otherwise stand between folder and name.
    folder.resize(folder.find('\0'));
    // In the root folder "a" becomes "/a", not "//a".
    return folder + (folder.back() == '/' ? "" : "/") + name;
}

} // namespace kv

// File names and the file system on POSIX systems.
#include "platform/runtime/FileNames.h"

#include <sys/stat.h>

namespace kv {

// Answers the file questions with stat, which follows symbolic links: a link counts as its target,
// and a dangling one as nothing.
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
    // Inode numbers are unique only within one device, so both must match; a name that stat fails
    // on is not even the same as itself.
    return ::stat(name.c_str(), &first) == 0 && ::stat(other.c_str(), &second) == 0
        && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

} // namespace kv

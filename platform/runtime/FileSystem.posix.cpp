// File names and the file system on POSIX systems.
#include "platform/runtime/FileNames.h"

#include <sys/stat.h>

namespace kv {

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

} // namespace kv

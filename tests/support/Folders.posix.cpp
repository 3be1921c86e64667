// The POSIX half of Folders.h: the standard library's own listing and removal.
#include "support/Folders.h"

#include <algorithm>

namespace kv::test {

std::vector<std::string> FolderNames(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void RemoveFolder(const std::filesystem::path& folder)
{
    std::filesystem::remove_all(folder);
}

} // namespace kv::test

// A folder's names, and removing a folder with everything in it. On Windows these use the
// system's own calls with the long-path form: the C runtime's folder listing, which the standard
// library's directory_iterator and remove_all go through, cannot open a folder whose path is
// longer than 260 characters (it lists the current folder instead).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kv::test {

// The names in a folder as UTF-8, sorted.
std::vector<std::string> FolderNames(const std::filesystem::path& folder);

// Removes the folder and everything below it; a folder that is not there is no error.
void RemoveFolder(const std::filesystem::path& folder);

} // namespace kv::test

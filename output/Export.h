// The output file's name for a FilePath: the source's folder, the prefix, and the source's name
// with the extension .jpg.
#pragma once

#include <string>
#include <string_view>

std::string OutputFileName(std::string_view filePath);

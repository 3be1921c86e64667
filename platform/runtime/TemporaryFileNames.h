// Reading a temporary file's name back, for the twins of TemporaryFile.h.
#pragma once

#include <optional>
#include <string_view>

namespace kv {

inline constexpr const char* TemporaryFilePrefix = ".kelvane-";
inline constexpr const char* TemporaryFileSuffix = ".tmp";

// The process id in a name ".kelvane-PID-N.tmp"; nothing for any other name.
std::optional<unsigned long> ProcessOfTemporaryFile(std::string_view name);

} // namespace kv

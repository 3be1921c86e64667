// Tells whoever listens (the run's trace) that the platform wrote a file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace kv {

using FileWrittenObserver = std::function<void(const std::string& path, std::uintmax_t bytes)>;

void SetFileWrittenObserver(FileWrittenObserver observer);
void NotifyFileWritten(const std::string& path, std::uintmax_t bytes);

} // namespace kv

// Tells whoever listens (the run's trace) that the platform wrote a file, or opened a font file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace kv {

using FileWrittenObserver = std::function<void(const std::string& path, std::uintmax_t bytes)>;

void SetFileWrittenObserver(FileWrittenObserver observer);
void NotifyFileWritten(const std::string& path, std::uintmax_t bytes);

// Font files are opened only as far as text needs them; the trace shows which ones were.
using FontOpenedObserver = std::function<void(const std::string& path)>;

void SetFontOpenedObserver(FontOpenedObserver observer);
void NotifyFontOpened(const std::string& path);

} // namespace kv

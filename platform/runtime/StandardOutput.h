// Text for the user on standard output (--help, --version) and standard error (a usage error,
// each box's text), wherever the program was started.
#pragma once

#include <string_view>

namespace kv {

// Writes UTF-8 `text` ("\n" line ends) to standard output and flushes it. On Windows a windowed
// program started from a console (cmd, PowerShell) has no standard output of its own: it
// attaches to that console and writes there as UTF-16, so that any console code page shows the
// text; output redirected to a file or pipe gets the UTF-8 bytes as they are.
void WriteStandardOutput(std::string_view text);

// The same for standard error.
void WriteStandardError(std::string_view text);

} // namespace kv

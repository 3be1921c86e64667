// Standard output and error on POSIX systems: the C library's streams.
#include "platform/runtime/StandardOutput.h"

#include <cstdio>

namespace kv {

void WriteStandardOutput(std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

void WriteStandardError(std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

} // namespace kv

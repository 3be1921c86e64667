// Standard output on POSIX systems: the C library's stream.
#include "platform/runtime/StandardOutput.h"

#include <cstdio>

namespace kv {

void WriteStandardOutput(std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

} // namespace kv

// Fuzz target: splitting a Windows command line. Every argument is non-empty and made of the
// text's own bytes with the quotes dropped, so none can be longer than the text.
#include "platform/runtime/CommandLine.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::size_t total = 0;
    for (const std::string& argument : kv::SplitWindowsCommandLine(text)) {
        if (argument.empty())
            std::abort();
        total += argument.size();
    }
    if (total > size)
        std::abort();
    return 0;
}

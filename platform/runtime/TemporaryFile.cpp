// The temporary files' names, the same on every system.
#include "platform/runtime/TemporaryFile.h"

#include "platform/runtime/TemporaryFileNames.h"

namespace kv {

// The folder is joined as given, so it must be empty or end in a separator.
std::string TemporaryFileName(const std::string& folder, unsigned long processId, unsigned counter)
{
    return folder + TemporaryFilePrefix + std::to_string(processId) + "-" + std::to_string(counter)
        + TemporaryFileSuffix;
}

std::optional<unsigned long> ProcessOfTemporaryFile(std::string_view name)
{
    if (!name.starts_with(TemporaryFilePrefix) || !name.ends_with(TemporaryFileSuffix))
        return std::nullopt;
    // The prefix ends in '-' and the suffix starts with '.', so they cannot overlap and both cuts
    // stay in range.
    name.remove_prefix(std::string_view(TemporaryFilePrefix).size());
    name.remove_suffix(std::string_view(TemporaryFileSuffix).size());
    // ".kelvane-12-3.tmp" is now "12-3", with the dash at 2; a second dash fails the digit test
    // below.
    const std::size_t dash = name.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash + 1 == name.size())
        return std::nullopt;
    unsigned long process = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (i == dash)
            continue;
        if (name[i] < '0' || name[i] > '9' || (i < dash && process > 0xFFFFFFFFul / 10))
            return std::nullopt;
        // The counter's digits are checked but add nothing to the result.
        if (i < dash)
            process = process * 10 + unsigned(name[i] - '0');
    }
    return process;
}

} // namespace kv

// The file-name routines: each finds the last byte of its set that is not the second byte of a
// double-byte character, and cuts the name there. FileExists asks the file system.
#include "platform/runtime/FileNames.h"

namespace kv {

namespace {

bool IsLeadByte(unsigned char byte, CodePage codePage)
{
    if (codePage != CodePage::Cp932)
        return false;
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

constexpr std::size_t NotFound = std::string_view::npos;

// The position of the last byte of `set` in `name` that stands for itself. One pass from the
// front keeps the run of lead bytes, so a long name costs linear time.
std::size_t FindLastOf(std::string_view name, std::string_view set, CodePage codePage)
{
    std::size_t found = NotFound;
    std::size_t leadRun = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const bool trailing = leadRun % 2 == 1;
        if (!trailing && set.find(name[i]) != std::string_view::npos)
            found = i;
        leadRun = IsLeadByte(static_cast<unsigned char>(name[i]), codePage) ? leadRun + 1 : 0;
    }
    return found;
}

std::string SeparatorsAndDot(const FileNameRules& rules)
{
    std::string set(rules.separators);
    set += '.';
    return set;
}

} // namespace

bool IsTrailingByte(std::string_view text, std::size_t index, CodePage codePage)
{
    std::size_t leadRun = 0;
    while (leadRun < index && IsLeadByte(static_cast<unsigned char>(text[index - leadRun - 1]), codePage))
        ++leadRun;
    return leadRun % 2 == 1;
}

std::string ExtractFilePath(std::string_view name, const FileNameRules& rules)
{
    const std::size_t separator = FindLastOf(name, rules.separators, rules.codePage);
    return separator == NotFound ? std::string() : std::string(name.substr(0, separator + 1));
}

std::string ExtractFileName(std::string_view name, const FileNameRules& rules)
{
    const std::size_t separator = FindLastOf(name, rules.separators, rules.codePage);
    return separator == NotFound ? std::string(name) : std::string(name.substr(separator + 1));
}

std::string ExtractFileExt(std::string_view name, const FileNameRules& rules)
{
    const std::size_t found = FindLastOf(name, SeparatorsAndDot(rules), rules.codePage);
    if (found == NotFound || name[found] != '.')
        return {};
    return std::string(name.substr(found));
}

std::string ChangeFileExt(std::string_view name, std::string_view extension, const FileNameRules& rules)
{
    const std::size_t found = FindLastOf(name, SeparatorsAndDot(rules), rules.codePage);
    std::string result(found != NotFound && name[found] == '.' ? name.substr(0, found) : name);
    result += extension;
    return result;
}

namespace {

// A name of spaces only names nothing.
bool ExistsAsLookedUp(const std::string& name, bool (*exists)(const std::string&))
{
    if (name.empty())
        return false;
    if (exists(name))
        return true;
    const std::size_t lastKept = name.find_last_not_of(' ');
    if (lastKept == std::string::npos || lastKept + 1 == name.size())
        return false;
    const std::size_t kept = SystemFileNames().trailingSpacesIgnored ? lastKept + 1 : name.size() - 1;
    return exists(name.substr(0, kept));
}

} // namespace

bool FileExists(const std::string& name)
{
    return ExistsAsLookedUp(name, IsRegularFile);
}

bool DirectoryExists(const std::string& name)
{
    return ExistsAsLookedUp(name, IsFolder);
}

} // namespace kv

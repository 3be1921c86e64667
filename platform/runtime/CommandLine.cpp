// The process's command line (ParamCount, ParamStr) and the splitting of a Windows command-line
// text into arguments, stepped through character by character in the code page's rules.
#include "platform/runtime/CommandLine.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace kv {

namespace {

struct CommandLineState {
    std::string programPath;
    std::vector<std::string> arguments;
};

CommandLineState& State()
{
    static CommandLineState state;
    return state;
}

// Where a shell found a program named without a folder: the first PATH entry holding an
// executable file of that name (an empty entry is the current folder).
std::string FindInPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string_view entries = path ? path : "";
    for (;;) {
        const std::size_t colon = entries.find(':');
        std::string folder(entries.substr(0, colon));
        const std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + name;
        struct stat status { };
        if (::stat(candidate.c_str(), &status) == 0 && S_ISREG(status.st_mode)
            && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        if (colon == std::string_view::npos)
            return {};
        entries.remove_prefix(colon + 1);
    }
}

std::string CurrentFolder()
{
    std::string folder(4096, '\0');
    while (!::getcwd(folder.data(), folder.size())) {
        if (errno != ERANGE)
            return {};
        folder.resize(folder.size() * 2);
    }
    folder.resize(std::strlen(folder.c_str()));
    return folder;
}

// argv[0] as a full path, links left as they are; the loaded file when argv[0] tells nothing.
std::string StartedProgramPath(const char* argv0)
{
    std::string path = argv0 ? argv0 : "";
    if (!path.empty() && path.find('/') == std::string::npos)
        path = FindInPath(path);
    if (path.empty())
        return RunningProgramFile();
    if (path.front() == '/')
        return path;
    while (path.starts_with("./"))
        path.erase(0, 2);
    const std::string folder = CurrentFolder();
    if (folder.empty())
        return RunningProgramFile();
    return folder == "/" ? "/" + path : folder + "/" + path;
}

bool IsCp932LeadByte(unsigned char byte)
{
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

bool IsEnd(std::string_view text, std::size_t pos)
{
    return pos >= text.size() || text[pos] == '\0';
}

unsigned char ByteAt(std::string_view text, std::size_t pos)
{
    return static_cast<unsigned char>(text[pos]);
}

// The length of the character at `pos`: a lead byte takes the byte after it along, unless the
// text ends there.
std::size_t CharacterLength(std::string_view text, std::size_t pos)
{
    return IsCp932LeadByte(ByteAt(text, pos)) && !IsEnd(text, pos + 1) ? 2 : 1;
}

// Skips blanks and control bytes, and "" pairs standing where an argument would begin.
std::size_t SkipToArgument(std::string_view text, std::size_t pos)
{
    for (;;) {
        while (!IsEnd(text, pos) && ByteAt(text, pos) <= 0x20)
            ++pos;
        if (!IsEnd(text, pos + 1) && text[pos] == '"' && text[pos + 1] == '"')
            pos += 2;
        else
            return pos;
    }
}

std::string ReadArgument(std::string_view text, std::size_t& pos)
{
    std::string argument;
    while (!IsEnd(text, pos) && ByteAt(text, pos) > 0x20) {
        if (text[pos] != '"') {
            const std::size_t length = CharacterLength(text, pos);
            argument.append(text.substr(pos, length));
            pos += length;
            continue;
        }
        ++pos; // a quoted stretch runs to the next quote, or to the end of the text
        while (!IsEnd(text, pos) && text[pos] != '"') {
            const std::size_t length = CharacterLength(text, pos);
            argument.append(text.substr(pos, length));
            pos += length;
        }
        if (!IsEnd(text, pos))
            ++pos;
    }
    return argument;
}

} // namespace

void SetCommandLine(int argc, const char* const* argv)
{
    std::vector<std::string> arguments;
    for (int i = 1; i < argc && argv[i]; ++i)
        if (argv[i][0] != '\0')
            arguments.emplace_back(argv[i]);
    State().arguments = std::move(arguments);
    State().programPath = StartedProgramPath(argc > 0 ? argv[0] : nullptr);
}

std::string RunningProgramFile()
{
    std::string path(4096, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0 || std::size_t(length) >= path.size())
        return {};
    path.resize(std::size_t(length));
    return path;
}

int ParamCount()
{
    return int(State().arguments.size());
}

std::string ParamStr(int index)
{
    if (index == 0)
        return State().programPath;
    if (index < 0 || index > ParamCount())
        return {};
    return State().arguments[std::size_t(index - 1)];
}

std::vector<std::string> SplitWindowsCommandLine(std::string_view commandLine)
{
    std::vector<std::string> arguments;
    std::size_t pos = 0;
    for (;;) {
        pos = SkipToArgument(commandLine, pos);
        if (IsEnd(commandLine, pos))
            return arguments;
        std::string argument = ReadArgument(commandLine, pos);
        if (!argument.empty())
            arguments.push_back(std::move(argument));
    }
}

} // namespace kv

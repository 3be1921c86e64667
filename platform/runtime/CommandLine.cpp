// The process's command line (ParamCount, ParamStr) and the splitting of a Windows command-line
// text into arguments, stepped through character by character in the code page's rules.
#include "platform/runtime/CommandLine.h"

#include <utility>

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
std::size_t CharacterLength(std::string_view text, std::size_t pos, CodePage codePage)
{
    return codePage == CodePage::Cp932 && IsCp932LeadByte(ByteAt(text, pos)) && !IsEnd(text, pos + 1) ? 2 : 1;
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

std::string ReadArgument(std::string_view text, std::size_t& pos, CodePage codePage)
{
    std::string argument;
    while (!IsEnd(text, pos) && ByteAt(text, pos) > 0x20) {
        if (text[pos] != '"') {
            const std::size_t length = CharacterLength(text, pos, codePage);
            argument.append(text.substr(pos, length));
            pos += length;
            continue;
        }
        ++pos; // a quoted stretch runs to the next quote, or to the end of the text
        while (!IsEnd(text, pos) && text[pos] != '"') {
            const std::size_t length = CharacterLength(text, pos, codePage);
            argument.append(text.substr(pos, length));
            pos += length;
        }
        if (!IsEnd(text, pos))
            ++pos;
    }
    return argument;
}

} // namespace

void TakeCommandLine(std::string programPath, std::vector<std::string> arguments)
{
    std::erase(arguments, std::string());
    State().arguments = std::move(arguments);
    State().programPath = std::move(programPath);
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

std::vector<std::string> SplitWindowsCommandLine(std::string_view commandLine, CodePage codePage)
{
    std::vector<std::string> arguments;
    std::size_t pos = 0;
    for (;;) {
        pos = SkipToArgument(commandLine, pos);
        if (IsEnd(commandLine, pos))
            return arguments;
        std::string argument = ReadArgument(commandLine, pos, codePage);
        if (!argument.empty())
            arguments.push_back(std::move(argument));
    }
}

} // namespace kv

// The command line on Windows: the system's own command-line text, split by the platform's rules
// (not msvcrt's argv, which follows other quoting rules and the ANSI code page), and the program
// file from GetModuleFileNameW.
#include "platform/runtime/CommandLine.h"

#include "platform/runtime/WideText.h"

#include "platform/runtime/Win32Api.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>

namespace kv {

namespace {

std::string ModuleFile()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (length == 0)
            return {};
        if (length < path.size()) {
            path.resize(length);
            // A long path comes back in the "\\?\" form; the program's name is the plain one.
            if (path.starts_with(L"\\\\?\\UNC\\"))
                path = L"\\\\" + path.substr(8);
            else if (path.starts_with(L"\\\\?\\"))
                path = path.substr(4);
            return Utf8FromWide(path);
        }
        path.resize(path.size() * 2);
    }
}

} // namespace

void SetCommandLine(int, const char* const*)
{
    // Our texts are UTF-8 with "\n" line ends; msvcrt's text mode would turn them into "\r\n".
    ::_setmode(::_fileno(stdout), _O_BINARY);
    ::_setmode(::_fileno(stderr), _O_BINARY);

    std::vector<std::string> arguments
        = SplitWindowsCommandLine(Utf8FromWide(::GetCommandLineW()), CodePage::Utf8);
    if (!arguments.empty())
        arguments.erase(arguments.begin()); // the program as written; ParamStr(0) is the module file
    TakeCommandLine(ModuleFile(), std::move(arguments));
}

std::string RunningProgramFile()
{
    return ModuleFile();
}

} // namespace kv

// Standard output and error on Windows: the handle the program was given, or else the console of
// the program that started it (a windowed program typed into cmd or PowerShell gets no handle).
#include "platform/runtime/StandardOutput.h"

#include "platform/runtime/WideText.h"

#include "platform/runtime/Win32Api.h"

#include <cstdio>
#include <string>

namespace kv {

namespace {

bool IsUsable(HANDLE handle)
{
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

// The console of the program that started this one, attached once; none when it has none (a
// program started from Explorer).
HANDLE ParentConsole()
{
    static const HANDLE console = ::AttachConsole(ATTACH_PARENT_PROCESS)
        ? ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
            OPEN_EXISTING, 0, nullptr)
        : INVALID_HANDLE_VALUE;
    return console;
}

HANDLE OutputHandle(DWORD stream)
{
    const HANDLE given = ::GetStdHandle(stream);
    return IsUsable(given) ? given : ParentConsole();
}

void WriteToConsole(HANDLE console, std::string_view text)
{
    std::wstring wide;
    for (const wchar_t c : WideFromUtf8(text)) {
        if (c == L'\n')
            wide += L'\r';
        wide += c;
    }
    for (std::wstring_view rest = wide; !rest.empty();) {
        DWORD written = 0;
        const DWORD chunk = rest.size() > 8192 ? 8192 : DWORD(rest.size());
        if (!::WriteConsoleW(console, rest.data(), chunk, &written, nullptr) || written == 0)
            return;
        rest.remove_prefix(written);
    }
}

void WriteToFile(HANDLE file, std::string_view text)
{
    while (!text.empty()) {
        DWORD written = 0;
        if (!::WriteFile(file, text.data(), DWORD(text.size()), &written, nullptr) || written == 0)
            return;
        text.remove_prefix(written);
    }
}

// A console gets UTF-16, which it shows in any code page; a file or pipe the UTF-8 bytes.
void Write(DWORD stream, std::string_view text)
{
    const HANDLE output = OutputHandle(stream);
    if (!IsUsable(output))
        return;
    DWORD mode = 0;
    if (::GetConsoleMode(output, &mode))
        WriteToConsole(output, text);
    else
        WriteToFile(output, text);
}

} // namespace

void WriteStandardOutput(std::string_view text)
{
    std::fflush(stdout); // nothing of the C library's buffer may come after this text
    Write(STD_OUTPUT_HANDLE, text);
}

void WriteStandardError(std::string_view text)
{
    std::fflush(stderr);
    Write(STD_ERROR_HANDLE, text);
}

} // namespace kv

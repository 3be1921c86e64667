// Standard output on Windows: the handle the program was given, or else the console of the
// program that started it (a windowed program typed into cmd or PowerShell gets no handle).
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

HANDLE OutputHandle()
{
    const HANDLE given = ::GetStdHandle(STD_OUTPUT_HANDLE);
    if (IsUsable(given) || !::AttachConsole(ATTACH_PARENT_PROCESS))
        return given;
    return ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
        nullptr, OPEN_EXISTING, 0, nullptr);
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

} // namespace

void WriteStandardOutput(std::string_view text)
{
    std::fflush(stdout); // nothing of the C library's buffer may come after this text
    const HANDLE output = OutputHandle();
    if (!IsUsable(output))
        return;
    DWORD mode = 0;
    if (::GetConsoleMode(output, &mode))
        WriteToConsole(output, text);
    else
        WriteToFile(output, text);
}

} // namespace kv

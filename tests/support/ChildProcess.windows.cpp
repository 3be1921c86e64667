// The Windows half of ChildProcess.h: CreateProcessW with a UTF-16 command line quoted by the
// rules the C runtime parses it back with, an explicit environment block, the standard streams
// in files (handles, so nothing is translated), and the status from GetExitCodeProcess.
#include "support/ChildProcess.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <mutex>

#include "platform/runtime/Win32Api.h"

namespace kv::test {

namespace {

std::wstring WideOf(const std::string& text)
{
    if (text.empty())
        return {};
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring wide(std::size_t(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), wide.data(), length);
    return wide;
}

// One argument as CommandLineToArgvW and the C runtime read it back: quoted only where needed,
// backslashes doubled only before a quote, the closing one included.
void AppendQuotedArgument(std::wstring& commandLine, const std::wstring& argument)
{
    if (!commandLine.empty())
        commandLine += L' ';
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        commandLine += argument;
        return;
    }
    commandLine += L'"';
    std::size_t backslashes = 0;
    for (const wchar_t character : argument) {
        if (character == L'\\') {
            ++backslashes;
            continue;
        }
        commandLine.append(character == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        commandLine += character;
    }
    commandLine.append(backslashes * 2, L'\\');
    commandLine += L'"';
}

// NAME=value entries sorted without regard to case, as the system keeps its own block.
std::wstring EnvironmentBlock(const std::vector<std::string>& environment)
{
    std::vector<std::wstring> entries;
    for (const std::string& entry : environment)
        entries.push_back(WideOf(entry));
    std::sort(entries.begin(), entries.end(),
        [](const std::wstring& a, const std::wstring& b) { return ::_wcsicmp(a.c_str(), b.c_str()) < 0; });
    std::wstring block;
    for (const std::wstring& entry : entries)
        block += entry + L'\0';
    return block + L'\0';
}

} // namespace

ChildProcess::ChildProcess(const ChildProcessOptions& options)
{
    std::wstring commandLine;
    AppendQuotedArgument(commandLine, WideOf(options.program));
    for (const std::string& argument : options.arguments)
        AppendQuotedArgument(commandLine, WideOf(argument));
    std::wstring environment = options.environment ? EnvironmentBlock(*options.environment) : L"";

    // Handles made inheritable for one child must not leak into a child that another thread starts
    // meanwhile: it would hold the file open until it ends.
    static std::mutex starting;
    const std::lock_guard lock(starting);
    SECURITY_ATTRIBUTES inheritable {sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const auto open = [&](const std::filesystem::path& path, DWORD access, DWORD disposition) {
        return ::CreateFileW(path.empty() ? L"NUL" : path.c_str(), access,
            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inheritable, disposition,
            FILE_ATTRIBUTE_NORMAL, nullptr);
    };
    const HANDLE input = open({}, GENERIC_READ, OPEN_EXISTING);
    const HANDLE output = open(options.outputFile, GENERIC_WRITE, CREATE_ALWAYS);
    const HANDLE error = open(options.errorFile, GENERIC_WRITE, CREATE_ALWAYS);

    STARTUPINFOW startup {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = output;
    startup.hStdError = error;
    PROCESS_INFORMATION process {};
    if (input != INVALID_HANDLE_VALUE && output != INVALID_HANDLE_VALUE && error != INVALID_HANDLE_VALUE
        && ::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE,
            CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW, options.environment ? environment.data() : nullptr,
            options.workingFolder.empty() ? nullptr : options.workingFolder.c_str(), &startup, &process)) {
        ::CloseHandle(process.hThread);
        m_process = reinterpret_cast<std::intptr_t>(process.hProcess);
        m_started = true;
    } else {
        m_ending = "CreateProcessW failed with error " + std::to_string(::GetLastError());
    }
    for (const HANDLE handle : {input, output, error})
        if (handle != INVALID_HANDLE_VALUE)
            ::CloseHandle(handle);
}

std::uint32_t ChildProcess::ProcessId() const
{
    return m_process ? std::uint32_t(::GetProcessId(reinterpret_cast<HANDLE>(m_process))) : 0;
}

std::optional<int> ChildProcess::WaitAtMost(int milliseconds)
{
    if (m_process == 0)
        return m_status;
    const HANDLE process = reinterpret_cast<HANDLE>(m_process);
    if (::WaitForSingleObject(process, DWORD(milliseconds)) != WAIT_TIMEOUT)
        return Wait();
    ::TerminateProcess(process, 0xDEAD);
    Wait();
    m_status.reset();
    m_ending = "still running after " + std::to_string(milliseconds) + " ms, killed";
    return m_status;
}

std::optional<int> ChildProcess::Wait()
{
    if (m_process == 0)
        return m_status;
    const HANDLE process = reinterpret_cast<HANDLE>(m_process);
    m_process = 0;
    ::WaitForSingleObject(process, INFINITE);
    DWORD code = 0;
    ::GetExitCodeProcess(process, &code);
    ::CloseHandle(process);
    // An unhandled exception ends a process with its NTSTATUS (0xC0000005 and the like) as the
    // exit code; a breakpoint is 0x80000003.
    if ((code & 0xC0000000) == 0xC0000000 || code == 0x80000003) {
        char text[32];
        std::snprintf(text, sizeof text, "exception 0x%08lX", static_cast<unsigned long>(code));
        m_ending = text;
    } else {
        m_status = int(code);
        m_ending = "exit status " + std::to_string(code);
    }
    return m_status;
}

} // namespace kv::test

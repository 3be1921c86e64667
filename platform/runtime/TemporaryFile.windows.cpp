// The temporary file of a save on Windows: removed when the console closes or the session ends
// (the console's handler runs on a thread of its own; WM_ENDSESSION reaches the form windows);
// see TemporaryFile.h. The file is open without denying deletion, so that it can be removed while
// its handle is still open: it goes when the process's handles close.
#include "platform/runtime/TemporaryFile.h"

#include "platform/runtime/TemporaryFileNames.h"
#include "platform/runtime/WideText.h"

#include "platform/runtime/Win32Api.h"

#include <cwchar>

namespace kv {

namespace {

wchar_t pendingName[32768];
volatile LONG pending = 0;

void RemoveIfPending()
{
    if (::InterlockedExchange(&pending, 0))
        ::DeleteFileW(pendingName);
}

BOOL WINAPI OnConsoleEvent(DWORD event)
{
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        RemoveIfPending();
        break;
    default:
        break;
    }
    return FALSE; // the system's own handling ends the process
}

bool ProcessRuns(unsigned long process)
{
    const HANDLE handle = ::OpenProcess(SYNCHRONIZE, FALSE, DWORD(process));
    if (!handle)
        return ::GetLastError() != ERROR_INVALID_PARAMETER; // denied: it runs, someone else's
    const bool runs = ::WaitForSingleObject(handle, 0) == WAIT_TIMEOUT;
    ::CloseHandle(handle);
    return runs;
}

} // namespace

unsigned long CurrentProcessId()
{
    return ::GetCurrentProcessId();
}

void BeginTemporaryFile(const std::string& path)
{
    static const bool installed = ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE) != FALSE;
    (void)installed;
    ::InterlockedExchange(&pending, 0);
    const std::wstring wide = WidePath(path);
    if (wide.size() >= std::size(pendingName))
        return;
    std::wmemcpy(pendingName, wide.c_str(), wide.size() + 1);
    ::InterlockedExchange(&pending, 1);
}

void EndTemporaryFile()
{
    ::InterlockedExchange(&pending, 0);
}

void RemovePendingTemporaryFile()
{
    RemoveIfPending();
}

void RemoveStaleTemporaryFiles(const std::string& folder)
{
    WIN32_FIND_DATAW found {};
    const HANDLE search = ::FindFirstFileW(
        WidePath(folder + TemporaryFilePrefix + "*" + TemporaryFileSuffix).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    const unsigned long self = ::GetCurrentProcessId();
    do {
        const std::string name = Utf8FromWide(found.cFileName);
        const std::optional<unsigned long> process = ProcessOfTemporaryFile(name);
        if (process && *process != self && !ProcessRuns(*process))
            ::DeleteFileW(WidePath(folder + name).c_str());
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
}

} // namespace kv

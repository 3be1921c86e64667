// Writing a file through a temporary file and a replacing move, on Windows; see AtomicFile.h.
// A target carrying the read-only attribute is refused, as Windows refuses to write it.
// Virus scanners, search indexers, thumbnailers and cloud sync open a file that has just been
// written or replaced for a moment: a move refused for sharing or access is tried again for about
// a second before the save gives up. A hold that outlasts the pauses (a viewer that forbids
// replacing the file it shows) is reported with its reason in the box, since a windowed program
// has no standard error for the system's message.
//
// The move is MoveFileExW, not ReplaceFileW: ReplaceFileW renames the earlier file away before
// moving the new one in, so readers can find no file at all for a moment, and without a backup
// name a failure between its two steps loses the earlier file. The replaced file's attributes
// (hidden, system, archive) are carried over by hand instead.
#include "platform/runtime/AtomicFile.h"

#include "platform/runtime/Exception.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/RunServices.h"
#include "platform/runtime/TemporaryFile.h"
#include "platform/runtime/Texts.h"
#include "platform/runtime/WideText.h"

#include "platform/runtime/Win32Api.h"

#include <atomic>
#include <climits>
#include <optional>

namespace kv {

namespace {

[[noreturn]] void CannotCreate(const std::string& path, const char* step, DWORD error)
{
    throw Exception(
        FormatText(Texts::FileCannotCreate, {path}), std::string(step) + ": " + SystemErrorMessage(error));
}

// Why another program keeps the move from happening, in the user's words; nothing for the
// errors that say something else (no such folder, a full disk), whose box stays as it was.
std::optional<const char*> HoldReason(DWORD error)
{
    switch (error) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
        return Texts::ReasonFileInUse;
    case ERROR_ACCESS_DENIED:
        return Texts::ReasonAccessDenied;
    default:
        return std::nullopt;
    }
}

// Errors another program's open handle gives for a moment; a file being deleted (by the earlier
// run's cleanup, or a cloud client) is pending until its last handle closes.
bool IsPassingHold(DWORD error)
{
    return HoldReason(error) || error == ERROR_DELETE_PENDING;
}

// Pauses before each retry: growing, about a second in all, so that a scanner's short look costs
// little and a hold that lasts is not polled hard.
constexpr DWORD RetryPausesMs[] = {1, 5, 10, 20, 40, 80, 120, 160, 240, 320};

// Runs `attempt` (0 or an error code) until it succeeds, fails for another reason, or the
// pauses have run out; returns its last result.
template <typename Attempt> DWORD RetryWhileHeld(Attempt attempt)
{
    DWORD error = attempt();
    for (const DWORD pause : RetryPausesMs) {
        if (error == 0 || !IsPassingHold(error))
            break;
        ::Sleep(pause);
        error = attempt();
    }
    return error;
}

// True when another program has `target` open without letting others delete or rename it: a
// viewer showing it, say. Windows refuses the replacing move then with "access denied", the same
// error as for a file one may not write at all.
bool IsHeldElsewhere(const std::wstring& target)
{
    const HANDLE file
        = ::CreateFileW(target.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        ::CloseHandle(file);
        return false;
    }
    return ::GetLastError() == ERROR_SHARING_VIOLATION;
}

[[noreturn]] void CannotReplace(const std::string& path, const std::wstring& target, DWORD error)
{
    const std::string detail = "replace: " + SystemErrorMessage(error);
    auto reason = HoldReason(error);
    if (error == ERROR_ACCESS_DENIED && IsHeldElsewhere(target))
        reason = Texts::ReasonFileInUse;
    if (reason)
        throw Exception(FormatText(Texts::FileCannotCreateBecause, {path, *reason}), detail);
    throw Exception(FormatText(Texts::FileCannotCreate, {path}), detail);
}

std::string FolderOf(const std::string& path)
{
    const auto separator = path.find_last_of("\\/:");
    return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

// Creates a new file that nobody else has opened, in the target's folder so that the move is a
// rename on one volume.
HANDLE CreateTemporaryFile(const std::string& folder, std::string& name)
{
    static std::atomic<unsigned> counter {0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = TemporaryFileName(folder, ::GetCurrentProcessId(), counter++);
        // Before it exists: an ending session between the two must not leave it behind.
        BeginTemporaryFile(name);
        // Nobody else may read or write it, but it may be removed while open (TemporaryFile.h).
        const HANDLE file = ::CreateFileW(WidePath(name).c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
            CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE)
            return file;
        if (::GetLastError() != ERROR_FILE_EXISTS) {
            const DWORD error = ::GetLastError();
            EndTemporaryFile();
            ::SetLastError(error);
            return file;
        }
    }
    EndTemporaryFile();
    ::SetLastError(ERROR_FILE_EXISTS);
    return INVALID_HANDLE_VALUE;
}

// Returns 0 or the error code of the first failure.
DWORD WriteAll(HANDLE file, std::span<const std::uint8_t> bytes)
{
    while (!bytes.empty()) {
        const DWORD chunk = bytes.size() > (1u << 30) ? DWORD(1u << 30) : DWORD(bytes.size());
        DWORD written = 0;
        if (!::WriteFile(file, bytes.data(), chunk, &written, nullptr))
            return ::GetLastError();
        if (written == 0)
            return ERROR_DISK_FULL;
        bytes = bytes.subspan(written);
    }
    return ::FlushFileBuffers(file) ? 0 : ::GetLastError();
}

// The attributes a replaced file keeps; read-only is refused before, and the rest describe the
// storage of the new file rather than the user's choice.
constexpr DWORD KeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE
    | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// Moves the finished temporary file over the target, retrying while another program holds
// either of them. Returns 0 or the last error.
DWORD MoveIntoPlace(const std::wstring& temporary, const std::wstring& target, DWORD targetAttributes)
{
    if (targetAttributes != INVALID_FILE_ATTRIBUTES && (targetAttributes & KeptAttributes))
        ::SetFileAttributesW(temporary.c_str(), targetAttributes & KeptAttributes);
    return RetryWhileHeld([&]() -> DWORD {
        if (::MoveFileExW(
                temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return 0;
        return ::GetLastError();
    });
}

// Removes the temporary file after a failure; a scanner may still be looking at it.
void RemoveTemporaryFile(const std::wstring& temporary)
{
    RetryWhileHeld([&]() -> DWORD {
        if (::DeleteFileW(temporary.c_str()) || ::GetLastError() == ERROR_FILE_NOT_FOUND)
            return 0;
        return ::GetLastError();
    });
}

} // namespace

void WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes)
{
    const std::wstring target = WidePath(path);
    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        CannotCreate(path, "target read-only", ERROR_ACCESS_DENIED);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        CannotCreate(path, "target is a folder", ERROR_ACCESS_DENIED);

    RemoveStaleTemporaryFiles(FolderOf(path));
    std::string temporaryName;
    const HANDLE file = CreateTemporaryFile(FolderOf(path), temporaryName);
    if (file == INVALID_HANDLE_VALUE)
        CannotCreate(path, "create temporary file", ::GetLastError());
    const std::wstring temporary = WidePath(temporaryName);

    DWORD error = WriteAll(file, bytes);
    if (!::CloseHandle(file) && error == 0)
        error = ::GetLastError();
    if (error != 0) {
        RemoveTemporaryFile(temporary);
        EndTemporaryFile();
        CannotCreate(path, "write", error);
    }
    error = MoveIntoPlace(temporary, target, attributes);
    if (error != 0)
        RemoveTemporaryFile(temporary);
    EndTemporaryFile();
    if (error != 0)
        CannotReplace(path, target, error);
    NotifyFileWritten(path, bytes.size());
}

} // namespace kv

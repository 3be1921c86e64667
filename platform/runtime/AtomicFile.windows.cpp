// Writing a file through a temporary file and a replacing move, on Windows; see AtomicFile.h.
// A target carrying the read-only attribute is refused, as Windows refuses to write it.
#include "platform/runtime/AtomicFile.h"

#include "platform/runtime/Exception.h"
#include "platform/runtime/FileEvents.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/Texts.h"
#include "platform/runtime/WideText.h"

#include "platform/runtime/Win32Api.h"

#include <atomic>
#include <climits>

namespace kv {

namespace {

[[noreturn]] void CannotCreate(const std::string& path, const char* step, DWORD error)
{
    throw Exception(
        FormatText(Texts::FileCannotCreate, {path}), std::string(step) + ": " + SystemErrorMessage(error));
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
        name = folder + ".kelvane-" + std::to_string(::GetCurrentProcessId()) + "-"
            + std::to_string(counter++) + ".tmp";
        const HANDLE file = ::CreateFileW(
            WidePath(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE || ::GetLastError() != ERROR_FILE_EXISTS)
            return file;
    }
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

} // namespace

void WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes)
{
    const std::wstring target = WidePath(path);
    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        CannotCreate(path, "target read-only", ERROR_ACCESS_DENIED);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        CannotCreate(path, "target is a folder", ERROR_ACCESS_DENIED);

    std::string temporaryName;
    const HANDLE file = CreateTemporaryFile(FolderOf(path), temporaryName);
    if (file == INVALID_HANDLE_VALUE)
        CannotCreate(path, "create temporary file", ::GetLastError());

    DWORD error = WriteAll(file, bytes);
    const char* step = "write";
    if (!::CloseHandle(file) && error == 0)
        error = ::GetLastError();
    if (error == 0
        && !::MoveFileExW(WidePath(temporaryName).c_str(), target.c_str(),
            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        error = ::GetLastError();
        step = "replace";
    }
    if (error != 0) {
        ::DeleteFileW(WidePath(temporaryName).c_str());
        CannotCreate(path, step, error);
    }
    NotifyFileWritten(path, bytes.size());
}

} // namespace kv

// Writing a file through a temporary file and a rename, on POSIX systems; see AtomicFile.h.
#include "platform/runtime/AtomicFile.h"

#include "platform/runtime/Exception.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/RunServices.h"
#include "platform/runtime/TemporaryFile.h"
#include "platform/runtime/Texts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace kv {

namespace {

[[noreturn]] void CannotCreate(const std::string& path, const char* step, int error)
{
    throw Exception(
        FormatText(Texts::FileCannotCreate, {path}), std::string(step) + ": " + std::strerror(error));
}

std::string FolderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Creates a new file that nobody else has opened; its name is short so that it fits in any
// folder that can hold the target. Permissions are 0666 less the umask, as for any new file.
int CreateTemporaryFile(const std::string& folder, std::string& name)
{
    static std::atomic<unsigned> counter {0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = TemporaryFileName(folder, CurrentProcessId(), counter++);
        // Before it exists: a signal between the two must not leave it behind.
        BeginTemporaryFile(name);
        const int file = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (file >= 0)
            return file;
        if (errno != EEXIST) {
            const int error = errno;
            EndTemporaryFile();
            errno = error;
            return -1;
        }
    }
    EndTemporaryFile();
    errno = EEXIST;
    return -1;
}

// Returns 0 or the errno of the first failure.
int WriteAll(int file, std::span<const std::uint8_t> bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = write(file, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (written == 0)
            return ENOSPC;
        bytes = bytes.subspan(std::size_t(written));
    }
    return fsync(file) == 0 ? 0 : errno;
}

// Makes the rename itself durable; a folder that cannot be synced costs nothing but that.
void SyncFolder(const std::string& folder)
{
    const int handle = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle >= 0) {
        fsync(handle);
        close(handle);
    }
}

} // namespace

void WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes)
{
    // A rename replaces the target whatever its permissions, so a target that may not be written
    // is refused here: one nobody may write (a read-only earlier output, also for root), and one
    // this user may not write.
    struct stat target { };
    const bool replacing = ::stat(path.c_str(), &target) == 0;
    if (replacing && (target.st_mode & 0222) == 0)
        CannotCreate(path, "target read-only", EACCES);
    if (replacing && access(path.c_str(), W_OK) != 0)
        CannotCreate(path, "target not writable", errno);

    const std::string folder = FolderOf(path);
    RemoveStaleTemporaryFiles(folder);
    std::string temporaryName;
    const int file = CreateTemporaryFile(folder, temporaryName);
    if (file < 0)
        CannotCreate(path, "create temporary file", errno);

    int error = WriteAll(file, bytes);
    const char* step = "write";
    // The replacement keeps the permissions of the file it replaces; what replaces anything else
    // (a link to a folder) is a new file, 0666 less the umask.
    if (error == 0 && replacing && S_ISREG(target.st_mode) && fchmod(file, target.st_mode & 0777) != 0) {
        error = errno;
        step = "keep permissions";
    }
    if (close(file) != 0 && error == 0)
        error = errno;
    if (error == 0 && std::rename(temporaryName.c_str(), path.c_str()) != 0) {
        error = errno;
        step = "rename";
    }
    if (error != 0)
        unlink(temporaryName.c_str());
    EndTemporaryFile();
    if (error != 0)
        CannotCreate(path, step, error);
    SyncFolder(folder);
    NotifyFileWritten(path, bytes.size());
}

} // namespace kv

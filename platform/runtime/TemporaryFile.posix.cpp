// The temporary file of a save on POSIX systems: removed by the handlers of the signals that end a
// session or a terminal's program; see TemporaryFile.h.
#include "platform/runtime/TemporaryFile.h"

#include "platform/runtime/TemporaryFileNames.h"

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace kv {

namespace {

constexpr int EndingSignals[] = {SIGTERM, SIGINT, SIGHUP};

// What the handler reads: a name copied in before the flag is raised, so that it never sees half
// of one. Nothing else is touched from a handler.
char pendingName[4096];
volatile std::sig_atomic_t pending = 0;

void OnEndingSignal(int signal)
{
    if (pending)
        ::unlink(pendingName);
    // Ended as the signal would end the process without us: the parent sees the signal.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

void InstallHandlersOnce()
{
    static const bool installed = [] {
        for (const int signal : EndingSignals) {
            struct sigaction current { };
            // A signal the process was told to ignore (nohup) stays ignored.
            if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL)
                continue;
            struct sigaction action { };
            action.sa_handler = OnEndingSignal;
            sigemptyset(&action.sa_mask);
            for (const int other : EndingSignals)
                sigaddset(&action.sa_mask, other);
            ::sigaction(signal, &action, nullptr);
        }
        return true;
    }();
    (void)installed;
}

bool ProcessRuns(unsigned long process)
{
    return ::kill(pid_t(process), 0) == 0 || errno != ESRCH;
}

} // namespace

unsigned long CurrentProcessId()
{
    return (unsigned long)::getpid();
}

void BeginTemporaryFile(const std::string& path)
{
    InstallHandlersOnce();
    pending = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (path.size() >= sizeof pendingName)
        return; // no folder holds a name this long
    std::memcpy(pendingName, path.c_str(), path.size() + 1);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    pending = 1;
}

void EndTemporaryFile()
{
    pending = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
}

void RemovePendingTemporaryFile()
{
    if (pending)
        ::unlink(pendingName);
    EndTemporaryFile();
}

void RemoveStaleTemporaryFiles(const std::string& folder)
{
    DIR* const listing = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!listing)
        return;
    const unsigned long self = CurrentProcessId();
    while (const dirent* entry = ::readdir(listing)) {
        const std::optional<unsigned long> process = ProcessOfTemporaryFile(entry->d_name);
        if (process && *process != self && !ProcessRuns(*process))
            ::unlink((folder + entry->d_name).c_str());
    }
    ::closedir(listing);
}

} // namespace kv

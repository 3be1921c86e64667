// The temporary files of saves: removed when a signal ends the process during a save (POSIX),
// and those of killed processes removed by a later save in their folder.
#include "platform/runtime/TemporaryFile.h"
#include "platform/runtime/AtomicFile.h"

#include "support/ChildProcess.h"
#include "support/Folders.h"
#include "support/Platform.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace kv {
namespace {

using namespace test;

// The id of a process that has ended (the program's --version run).
unsigned long EndedProcessId()
{
    ChildProcess child({.program = KELVANE_PROGRAM, .arguments = {"--version"}});
    const unsigned long id = child.ProcessId();
    child.Wait();
    return id;
}

TEST(TemporaryFile, ASaveRemovesTheTemporaryFilesOfEndedProcessesOnly)
{
    if (OnWeb)
        GTEST_SKIP() << "every program under node has the same process id";
    TempFolder folder;
    const std::string prefix = folder.Path().string() + "/";
    const unsigned long ended = EndedProcessId();
    ASSERT_NE(ended, 0u);
    const std::vector<std::string> names = {
        TemporaryFileName("", ended, 0), // an ended process's: removed
        TemporaryFileName("", ended, 12),
        TemporaryFileName("", CurrentProcessId(), 3), // this process's: kept
        ".kelvane-x-1.tmp", // not one of ours: kept
        ".kelvane-" + std::to_string(ended) + ".tmp",
        "holiday.tmp",
    };
    for (const std::string& name : names)
        WriteBytes(folder / name, {1, 2, 3});
    WriteFileAtomically(prefix + "out.jpg", std::vector<std::uint8_t>(10, 7));
    std::vector<std::string> expected(names.begin() + 2, names.end());
    expected.push_back("out.jpg");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FolderNames(folder.Path()), expected);
}

TEST(TemporaryFile, EndingSignalsRemoveTheTemporaryFileOfASaveInProgress)
{
#if defined(_WIN32) || defined(__EMSCRIPTEN__)
    GTEST_SKIP() << "signals and fork are POSIX's (none under node)";
#else
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        TempFolder folder;
        const std::string path = folder / TemporaryFileName("", CurrentProcessId(), 0);
        const std::string unrelated = folder / "keep.tmp";
        WriteBytes(unrelated, {1});
        const pid_t child = ::fork();
        if (child == 0) {
            BeginTemporaryFile(path);
            WriteBytes(path, {1, 2, 3});
            ::raise(signal);
            ::_exit(0); // not reached: the signal ends the process
        }
        ASSERT_GT(child, 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        EXPECT_FALSE(std::filesystem::exists(path));
        EXPECT_TRUE(std::filesystem::exists(unrelated));
    }
#endif
}

TEST(TemporaryFile, ASignalAfterTheSaveRemovesNothing)
{
#if defined(_WIN32) || defined(__EMSCRIPTEN__)
    GTEST_SKIP() << "signals and fork are POSIX's (none under node)";
#else
    TempFolder folder;
    const std::string path = folder / "saved.jpg";
    const pid_t child = ::fork();
    if (child == 0) {
        BeginTemporaryFile(path); // the temporary name, renamed to the output's once written
        WriteBytes(path, {1, 2, 3});
        EndTemporaryFile();
        ::raise(SIGTERM);
        ::_exit(0);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_TRUE(std::filesystem::exists(path));
#endif
}

} // namespace
} // namespace kv

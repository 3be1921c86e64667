// A save's temporary file does not outlive a process ended by a signal during the save (a logout,
// Ctrl+C, a closed terminal): the process still ends by that signal.
#include "platform/runtime/TemporaryFile.h"

#include "support/Platform.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kv {
namespace {

using namespace test;

TEST(TemporaryFileSignal, EndingSignalsRemoveTheTemporaryFileOfASaveInProgress)
{
    if (OnWeb)
        GTEST_SKIP() << "no fork and no signals under node";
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
}

TEST(TemporaryFileSignal, ASignalAfterTheSaveRemovesNothing)
{
    if (OnWeb)
        GTEST_SKIP() << "no fork and no signals under node";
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
}

} // namespace
} // namespace kv

// The temporary files of saves left by processes that were killed: removed by a later save in
// their folder once their process is gone (TemporaryFileSignalTest.posix.cpp: the signals).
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

} // namespace
} // namespace kv

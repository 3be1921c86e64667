// -h/--help and -V/--version: printed on standard output with exit status 0, no window and no
// file; any other option a usage error on standard error with status 2; with a file of that name
// present, or beside another argument, the word is a picture like any other.
#include "support/Platform.h"
#include "support/ProgramRun.h"
#include "support/TempFolder.h"
#include "support/TraceReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace kv::test;

// Each option runs in an empty working folder, and three things are then checked: the exit status,
// the text on standard output, and that neither the trace nor the folder shows a trace of framing.
TEST(ProgramOptions, HelpAndVersionPrintAndEndWithoutAWindowOrAFile)
{
    // The program names itself by its file's name.
    const std::string program = OnWindows ? "kelvane.exe" : OnWeb ? "kelvane.js" : "kelvane";
    const struct {
        const char* option;
        // Pieces looked up anywhere in the output, not whole lines: "kelvane 1." matches 1.0 as
        // well as 1.12, so a new minor version leaves the test valid.
        std::vector<std::string> expectedLines;
    } cases[] = {
        {"--help",
            {"使い方: " + program + " 画像ファイル", "KELVANE_BACKEND", "KELVANE_SCREEN", "KELVANE_CLOCK",
                "KELVANE_ANSWERS", "KELVANE_ANSWER_DELAY_MS", "KELVANE_TRACE"}},
        {"-h", {"使い方: " + program + " 画像ファイル", "-h, --help", "-V, --version"}},
        {"--version", {program + " 1."}},
        {"-V", {program + " 1."}},
    };
    // Each system's program speaks of itself: a source tree's commands on Linux, Explorer and
    // win32 on Windows, and never the other's.
    const std::vector<std::string> posixLines = {"./kelvane 画像ファイル", "./run-tests", "qt"};
    const std::vector<std::string> windowsLines = {"エクスプローラー", "[送る]", "win32"};
    // Only OnWindows decides here, so a web run that is not on Windows is held to the posix lines
    // too.
    const auto& ownLines = OnWindows ? windowsLines : posixLines;
    const auto& otherLines = OnWindows ? posixLines : windowsLines;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        TempFolder folder, scratch;
        const ProgramResult result
            = RunProgram({.arguments = {c.option}, .workingFolder = folder.Path()}, scratch.Path());
        EXPECT_EQ(result.exitStatus, 0);
        for (const std::string& line : c.expectedLines)
            EXPECT_NE(result.output.find(line), std::string::npos) << line << "\n" << result.output;
        // The comparison goes through std::string because two const char* would compare addresses,
        // not text. The version output is left out, as it need not hold the system's own lines.
        if (c.option == std::string("--help") || c.option == std::string("-h")) {
            for (const std::string& line : ownLines)
                EXPECT_NE(result.output.find(line), std::string::npos) << line << "\n" << result.output;
            for (const std::string& line : otherLines)
                EXPECT_EQ(result.output.find(line), std::string::npos) << line << "\n" << result.output;
        }
        EXPECT_EQ(result.trace.Count("window"), 0u);
        EXPECT_EQ(result.trace.Count("box"), 0u);
        EXPECT_TRUE(FolderNames(folder.Path()).empty());
    }
}

TEST(ProgramOptions, AnUnknownOptionIsAShortUsageErrorOnStandardErrorWithStatus2)
{
    const std::string program = OnWindows ? "kelvane.exe" : OnWeb ? "kelvane.js" : "kelvane";
    // "--HELP" shows that case counts, and "--help=all" that a known option followed by more text
    // is still unknown.
    for (const char* option : {"--bogus", "-x", "--HELP", "--help=all"}) {
        SCOPED_TRACE(option);
        TempFolder folder, scratch;
        const ProgramResult result
            = RunProgram({.arguments = {option}, .workingFolder = folder.Path()}, scratch.Path());
        EXPECT_EQ(result.exitStatus, 2);
        // Scripts that read standard output must not take the usage text for a result.
        EXPECT_TRUE(result.output.empty()) << result.output;
        EXPECT_NE(result.errorOutput.find(program + ": 不明なオプションです: " + option), std::string::npos)
            << result.errorOutput;
        EXPECT_NE(result.errorOutput.find("使い方: " + program + " 画像ファイル"), std::string::npos)
            << result.errorOutput;
        EXPECT_EQ(result.trace.Count("window"), 0u);
        EXPECT_EQ(result.trace.Count("box"), 0u);
        EXPECT_TRUE(FolderNames(folder.Path()).empty());
    }
}

// Two conditions turn the word into a picture, and each is tried without the other: the first
// three cases have the file and no second argument, the last two a second argument and no file.
TEST(ProgramOptions, TheWordIsAPictureWhenSuchAFileExistsOrOtherArgumentsFollow)
{
    const struct {
        const char* what;
        std::vector<std::string> arguments;
        const char* existingFile;
    } cases[] = {
        {"a file named --help", {"--help"}, "--help"},
        {"a file named -V", {"-V"}, "-V"},
        {"a file named --bogus", {"--bogus"}, "--bogus"},
        {"--help with a second argument", {"--help", "x"}, nullptr},
        {"--bogus with a second argument", {"--bogus", "x"}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder, scratch;
        // The argument is a relative name, so it finds this file only because the run's working
        // folder is the same folder. One byte is no picture, hence no check of the exit status
        // below.
        if (c.existingFile)
            WriteBytes(folder.Path() / c.existingFile, {'x'});
        const ProgramResult result
            = RunProgram({.arguments = c.arguments, .workingFolder = folder.Path()}, scratch.Path());
        EXPECT_TRUE(result.output.empty()) << result.output;
        // For "--bogus" this is the check that tells the two paths apart: a usage error also
        // leaves standard output empty, but opens no window.
        EXPECT_GT(result.trace.Count("window"), 0u);
    }
}

} // namespace

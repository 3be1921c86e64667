// kelvane.exe typed into a console: a windowed program that prints its usage and version to the
// console it was started from (through cmd, as a user at a prompt starts it), about itself as
// the Windows program, and each box's text to standard error.
#include "support/ChildProcess.h"
#include "support/TempFolder.h"
#include "support/Utf8Path.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace kv::test;

std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(ProgramInAConsole, HelpAndVersionPrintThroughCmdAboutTheWindowsProgram)
{
    const char* commandInterpreter = std::getenv("ComSpec");
    ASSERT_NE(commandInterpreter, nullptr);
    const struct {
        const char* option;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    } cases[] = {
        {"--help",
            {"使い方: kelvane.exe 画像ファイル", "kelvane.exe -V, --version", "エクスプローラー", "win32"},
            {"./kelvane", "./run-tests", "qt"}},
        {"--version", {"kelvane.exe 1."}, {"使い方"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        TempFolder scratch;
        ChildProcess child({.program = commandInterpreter,
            .arguments = {"/c", KELVANE_PROGRAM, c.option},
            .outputFile = scratch.Path() / "output.txt",
            .errorFile = scratch.Path() / "error.txt"});
        ASSERT_TRUE(child.Started()) << child.Ending();
        EXPECT_EQ(child.Wait(), 0);
        const std::string output = ReadText(scratch.Path() / "output.txt");
        for (const std::string& text : c.present)
            EXPECT_NE(output.find(text), std::string::npos) << text << "\n" << output;
        for (const std::string& text : c.absent)
            EXPECT_EQ(output.find(text), std::string::npos) << text << "\n" << output;
    }
}

TEST(ProgramInAConsole, BoxTextsGoToStandardErrorThroughCmdWhole)
{
    const char* commandInterpreter = std::getenv("ComSpec");
    ASSERT_NE(commandInterpreter, nullptr);
    TempFolder folder, scratch;
    const std::string missing = Utf8Text(folder.Path() / Utf8Path("無い写真.jpg"));
    ChildProcess child({.program = commandInterpreter,
        .arguments = {"/c", KELVANE_PROGRAM, missing},
        .outputFile = scratch.Path() / "output.txt",
        .errorFile = scratch.Path() / "error.txt"});
    ASSERT_TRUE(child.Started()) << child.Ending();
    EXPECT_EQ(child.Wait(), 1);
    // UTF-8 as it is in a file; a console would have been written its UTF-16.
    const std::string error = ReadText(scratch.Path() / "error.txt");
    EXPECT_NE(error.find("[Kelvane] ファイル "), std::string::npos) << error;
    EXPECT_NE(error.find("無い写真.jpg が見つかりません"), std::string::npos) << error;
}

} // namespace

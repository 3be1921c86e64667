// Splitting a Windows command-line text into arguments, and ParamCount/ParamStr over argv: empty
// arguments skipped, and the program path as the program was started.
#include "platform/runtime/CommandLine.h"
#include "support/Platform.h"
#include "support/ScopedEnvironment.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

using kv::SplitWindowsCommandLine;
using Arguments = std::vector<std::string>;

namespace {

// The arguments after the program path.
Arguments SplitAfterProgram(const std::string& rest)
{
    // The fixed program name takes the first element, so each table row lists just what follows
    // it. The blank after the name ends that element; without it, text such as `""abc` would be
    // joined to the name.
    auto arguments = SplitWindowsCommandLine("kelvane.exe " + rest);
    EXPECT_FALSE(arguments.empty());
    EXPECT_EQ(arguments.front(), "kelvane.exe");
    arguments.erase(arguments.begin());
    return arguments;
}

// Code page 932 bytes: 写真 and 表 (whose second byte is the backslash byte 0x5C),
// and the double-byte space 0x81 0x40.
const std::string Photo = "\x8E\xCA\x90\x5E";
const std::string Table = "\x95\x5C";
const std::string WideSpace = "\x81\x40";

} // namespace

// A quote only switches between quoted and unquoted and is dropped, so `a"b c"d` becomes `ab cd`.
// A backslash does not protect it: in `"a\" b\\"c"` the second quote closes the stretch, the space
// splits, and the results are `a\` and `b\\c`. In `"x\x81" y` the byte 0x81 claims the next quote
// as its second byte, so the stretch stays open to the end.
TEST(SplitWindowsCommandLine, SplitsByTheRulesOfTheCommandLine)
{
    // Some literals are split into pieces because a hex escape takes in every hex digit after it:
    // "\x01" followed directly by c would be read as one escape. The text with a NUL is given its
    // length, 7, since a plain C string would stop at the NUL and hide the bytes behind it.
    const struct {
        const char* rule;
        std::string rest;
        Arguments expected;
    } cases[] = {
        {"one plain path", R"(C:\pics\cat.jpg)", {R"(C:\pics\cat.jpg)"}},
        {"quotes keep a space inside", R"("C:\My Pictures\cat.JPG")", {R"(C:\My Pictures\cat.JPG)"}},
        {"unquoted space parts arguments", R"(C:\My Pictures\cat.JPG)", {R"(C:\My)", R"(Pictures\cat.JPG)"}},
        {"a run of spaces is one break", "C:\\My  Pictures\\x.jpg", {R"(C:\My)", R"(Pictures\x.jpg)"}},
        {"two dropped files", R"(C:\pics\a.jpg C:\pics\b.jpg)", {R"(C:\pics\a.jpg)", R"(C:\pics\b.jpg)"}},
        {"a space inside the quotes stays", R"("C:\pics\cat.jpg ")", {"C:\\pics\\cat.jpg "}},
        {"only two quotes: no argument", R"("")", {}},
        {"empty quotes before an argument are skipped", R"("" x "" "" y)", {"x", "y"}},
        {"empty quotes touching an argument's start", R"(""abc)", {"abc"}},
        {"empty quotes inside an argument vanish", R"(a""b)", {"ab"}},
        {"quoted and unquoted stretches touching form one", R"(a"b c"d "e f"g)", {"ab cd", "e fg"}},
        {"an unterminated quote runs to the end", R"(x "abc  def)", {"x", "abc  def"}},
        {"a backslash is ordinary, also before a quote", R"("a\" b\\"c")", {R"(a\)", R"(b\\c)"}},
        {"a lone quote at the end is an empty argument, which is no argument", R"(a ")", {"a"}},
        {"a lone quote before text opens a stretch", R"(a " b)", {"a", " b"}},
        {"tabs and control bytes separate",
            "a\tb\x01"
            "c\x1F"
            "d\r\ne",
            {"a", "b", "c", "d", "e"}},
        {"DEL and high bytes are argument bytes",
            "a\x7F"
            "b \xA0",
            {"a\x7F"
             "b",
                "\xA0"}},
        {"leading and trailing blanks", "  \t x \t ", {"x"}},
        {"a NUL byte ends the text", std::string("a b\0c d", 7), {"a", "b"}},
        {"trailing byte 0x5C stays inside its character", "C:\\" + Photo + "\\" + Table + ".jpg",
            {"C:\\" + Photo + "\\" + Table + ".jpg"}},
        {"a double-byte space is no separator", "a" + WideSpace + "b", {"a" + WideSpace + "b"}},
        {"double-byte characters inside quotes", "\"" + Table + " " + Table + "\"", {Table + " " + Table}},
        {"the byte after a lead byte is never a quote", "\"x\x81\" y", {"x\x81\" y"}},
        {"a lead byte at the end of the text", "a\x81", {"a\x81"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        EXPECT_EQ(SplitAfterProgram(c.rest), c.expected);
    }
}

TEST(SplitWindowsCommandLine, ProgramPathIsTheFirstElement)
{
    // The program path follows the same quoting rule as the arguments: the quotes go and the space
    // inside them stays.
    EXPECT_EQ(SplitWindowsCommandLine(R"("C:\Program Files\kelvane.exe" cat.jpg)"),
        (Arguments {R"(C:\Program Files\kelvane.exe)", "cat.jpg"}));
    // Text that is empty or all blanks gives no elements at all, so a caller cannot count on there
    // being a program path.
    EXPECT_EQ(SplitWindowsCommandLine(""), Arguments {});
    EXPECT_EQ(SplitWindowsCommandLine(" \t "), Arguments {});
}

TEST(SplitWindowsCommandLine, TenThousandArguments)
{
    std::string text = "kelvane.exe";
    // Every number is added with its own blank in front, so the text does not end in a separator.
    // The result is 10001 elements: the program and a0 to a9999.
    for (int i = 0; i < 10000; ++i)
        text += " a" + std::to_string(i);
    const auto arguments = SplitWindowsCommandLine(text);
    ASSERT_EQ(arguments.size(), 10001u);
    EXPECT_EQ(arguments[1], "a0");
    EXPECT_EQ(arguments.back(), "a9999");
}

TEST(SplitWindowsCommandLine, AnyBytesGiveNonEmptyArgumentsWithoutBlanks)
{
    // Hostile text: random bytes weighted toward the ones with a meaning (quote, blanks, lead bytes).
    const unsigned char meaningful[]
        = {'"', ' ', '\t', 0x00, 0x01, 0x5C, 0x81, 0x95, 0xE0, 0xFC, 0xFD, 0xFF, 'a'};
    // The fixed seed makes each run try the same 2000 texts, so a failure can be repeated.
    std::mt19937 random(1234);
    for (int round = 0; round < 2000; ++round) {
        // Lengths run from 0 to 39, and about half the bytes come from the table and the rest from
        // all 256 values. A text may give no arguments, in which case the loop below checks
        // nothing.
        std::string text(random() % 40, '\0');
        for (auto& byte : text)
            byte = char(random() % 2 ? meaningful[random() % sizeof meaningful] : random() % 256);
        for (const auto& argument : SplitWindowsCommandLine(text)) {
            // Two rules must hold whatever the bytes are: an argument made of nothing but quotes
            // is left out, and a NUL ends the text, so neither an empty argument nor a NUL can
            // come out.
            ASSERT_FALSE(argument.empty());
            ASSERT_EQ(argument.find('\0'), std::string::npos);
        }
    }
}

TEST(CommandLine, EmptyArgumentsAreNoArguments)
{
    // A Windows program takes the system's command line instead of argv: the arguments are given
    // where its half ends.
    const char* const argv[] = {"/x/kelvane", "", "C:\\My", "", "Pictures\\cat.JPG", ""};
    if (kv::test::OnWindows)
        kv::TakeCommandLine(argv[0], {argv + 1, argv + 6});
    else
        kv::SetCommandLine(6, argv);
    // Positions are counted after the empty arguments are gone: argv[2] becomes parameter 1 and
    // argv[4] becomes parameter 2. A position past the end or below zero gives an empty string
    // rather than an error.
    EXPECT_EQ(kv::ParamCount(), 2);
    EXPECT_EQ(kv::ParamStr(1), "C:\\My");
    EXPECT_EQ(kv::ParamStr(2), "Pictures\\cat.JPG");
    EXPECT_EQ(kv::ParamStr(3), "");
    EXPECT_EQ(kv::ParamStr(-1), "");
}

TEST(CommandLine, ProgramPathIsTheProgramAsStartedMadeAbsoluteWithoutFollowingLinks)
{
    if (kv::test::OnWindows || kv::test::OnWeb)
        GTEST_SKIP() << "a program started through a symbolic link, found by /proc/self/exe, is POSIX's";
    // A link named my-frame to this test program, in a folder of its own that PATH names.
    kv::test::TempFolder folder;
    // The link leads to this very program, so following it would give the loaded file's path
    // instead of the link's. That difference is what tells the two behaviours apart in the table.
    std::filesystem::create_symlink(
        std::filesystem::read_symlink("/proc/self/exe"), folder.Path() / "my-frame");
    kv::test::ScopedEnvironment environment;
    // The folder that does not exist comes first, so the lookup has to go on past an entry without
    // the name.
    environment.Set("PATH", "/nonexistent:" + folder.Path().string());
    const std::string here = std::filesystem::current_path().string();
    const std::string loaded = std::filesystem::read_symlink("/proc/self/exe").string();
    // Kept in a named string because the table holds pointers into it through c_str(), and they
    // must stay valid until the loop ends.
    const std::string link = folder / "my-frame";
    const struct {
        const char* rule;
        const char* argv0; // null: no argv[0] at all
        std::string expected;
    } cases[] = {
        {"a full path stays as it is", "/x/kelvane", "/x/kelvane"},
        {"a link is not followed", link.c_str(), link},
        {"a relative path is taken from the current folder", "sub/my-frame", here + "/sub/my-frame"},
        {"a leading ./ adds nothing", "./my-frame", here + "/my-frame"},
        {"a bare name is looked up in PATH", "my-frame", link},
        {"a bare name PATH does not have: the loaded file", "not-on-the-path", loaded},
        {"no argv[0]: the loaded file", nullptr, loaded},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        // The array ends in a null pointer as a real argv does. Without a name the count is 0 and
        // the null comes first.
        const char* const argv[] = {c.argv0, nullptr};
        kv::SetCommandLine(c.argv0 ? 1 : 0, argv);
        EXPECT_EQ(kv::ParamStr(0), c.expected);
        // The program path is parameter 0 and is not counted, so the count is 0 with or without
        // argv[0].
        EXPECT_EQ(kv::ParamCount(), 0);
    }
    // This names the loaded file with links resolved, unlike ParamStr(0), which keeps the link the
    // program was started by.
    EXPECT_EQ(kv::RunningProgramFile(), loaded);
}

// The file-name routines on code page 932 names with Windows separators, on POSIX paths, and
// FileExists with the trailing-space look-up.
#include "platform/runtime/FileNames.h"

#include "support/Platform.h"
#include "support/TempFolder.h"
#include "support/Utf8Path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

using namespace kv;

namespace {

// Code page 932 bytes: 写真 and 表 (whose second byte is the backslash byte 0x5C).
const std::string Photo = "\x8E\xCA\x90\x5E";
const std::string Table = "\x95\x5C";

// One name and what each routine must make of it. In the tables here path + fileName gives back
// name byte for byte, and extension keeps its dot and whatever follows it, trailing spaces
// included.
struct NameCase {
    const char* rule;
    std::string name;
    std::string path;
    std::string fileName;
    std::string extension;
    std::string withJpg; // ChangeFileExt(name, ".jpg")
};

// Puts one name through all four routines. The checks are EXPECT rather than ASSERT, so one wrong
// answer does not hide the other three.
void ExpectRoutines(const NameCase& c, const FileNameRules& rules)
{
    SCOPED_TRACE(c.rule);
    EXPECT_EQ(ExtractFilePath(c.name, rules), c.path);
    EXPECT_EQ(ExtractFileName(c.name, rules), c.fileName);
    EXPECT_EQ(ExtractFileExt(c.name, rules), c.extension);
    EXPECT_EQ(ChangeFileExt(c.name, ".jpg", rules), c.withJpg);
}

} // namespace

TEST(FileNames, WindowsNamesInCodePage932)
{
    // 0x81 can be a lead byte or a second byte, so only the length of the run before 0x5C tells
    // what 0x5C is. In 81 81 5C the first two bytes pair up and 0x5C stands alone as a separator;
    // in 81 81 81 5C the third 0x81 takes 0x5C as its second byte, and the name has no folder.
    // Where a name has no extension, ChangeFileExt appends: "README " keeps its space and becomes
    // "README .jpg".
    const NameCase cases[] = {
        {"0x5C as a second byte is no separator", "C:\\" + Photo + "\\" + Table + ".jpg ",
            "C:\\" + Photo + "\\", Table + ".jpg ", ".jpg ", "C:\\" + Photo + "\\" + Table + ".jpg"},
        {"a name ending in 0x95 0x5C", "C:\\" + Table, "C:\\", Table, "", "C:\\" + Table + ".jpg"},
        {"the last dot lies before the last separator", "C:\\my.pics\\README ", "C:\\my.pics\\", "README ",
            "", "C:\\my.pics\\README .jpg"},
        {"trailing spaces stay in name and extension", "C:\\pics\\cat.jpg  ", "C:\\pics\\", "cat.jpg  ",
            ".jpg  ", "C:\\pics\\cat.jpg"},
        {"no folder part", "cat.jpg ", "", "cat.jpg ", ".jpg ", "cat.jpg"},
        {"the colon separates", "C:cat.jpeg", "C:", "cat.jpeg", ".jpeg", "C:cat.jpg"},
        {"several dots: only the last counts", "C:\\a.b.c", "C:\\", "a.b.c", ".c", "C:\\a.b.jpg"},
        {"the forward slash is ordinary", "a/b.c/d", "", "a/b.c/d", ".c/d", "a/b.jpg"},
        {"an even run of lead bytes leaves 0x5C a separator", "\x81\x81\\x", "\x81\x81\\", "x", "",
            "\x81\x81\\x.jpg"},
        {"an odd run of lead bytes makes 0x5C a second byte", "\x81\x81\x81\\x", "", "\x81\x81\x81\\x", "",
            "\x81\x81\x81\\x.jpg"},
        {"empty name", "", "", "", "", ".jpg"},
    };
    // The rules are passed in rather than taken from the running system, so these cases give the
    // same answers on POSIX.
    for (const auto& c : cases)
        ExpectRoutines(c, WindowsFileNames);
}

TEST(FileNames, CodePageRuleDecidesWhether0x5CIsASeparator)
{
    // The bytes near the end are 5C 95 5C followed by ".jpg". In code page 932 the second 0x5C
    // belongs to 0x95, so the name starts at 0x95. Read as UTF-8, where 0x5C is always a
    // backslash, the same byte separates and only ".jpg" is left.
    const std::string name = "C:\\" + Photo + "\\" + Table + ".jpg";
    EXPECT_EQ(ExtractFileName(name, WindowsFileNames), Table + ".jpg");
    EXPECT_EQ(ExtractFileName(name, FileNameRules {CodePage::Utf8, "\\:"}), ".jpg");
}

TEST(FileNames, PosixPaths)
{
    // Only the forward slash separates here, so in "/a/b\\c:d.e" everything after "/a/" is the
    // file name. A leading dot counts like any other: ".profile" is extension from its first byte,
    // and changing it leaves "/home/.jpg" with nothing of the old name.
    const NameCase cases[] = {
        {"plain path with the trailing space", "/home/u/cat.jpg ", "/home/u/", "cat.jpg ", ".jpg ",
            "/home/u/cat.jpg"},
        {"dot in a folder only", "/home/my.pics/README ", "/home/my.pics/", "README ", "",
            "/home/my.pics/README .jpg"},
        {"backslash and colon are ordinary", "/a/b\\c:d.e", "/a/", "b\\c:d.e", ".e", "/a/b\\c:d.jpg"},
        {"UTF-8 names", "/写真/表.JPEG ", "/写真/", "表.JPEG ", ".JPEG ", "/写真/表.jpg"},
        {"a hidden file's name is all extension", "/home/.profile", "/home/", ".profile", ".profile",
            "/home/.jpg"},
    };
    for (const auto& c : cases)
        ExpectRoutines(c, PosixFileNames);
}

TEST(FileNames, SystemRulesAreTheRunningSystems)
{
    // Strings are UTF-8 on both systems; only the separators differ.
    const std::vector<NameCase> windows = {
        {"a drive letter", "C:\\写真\\表.jpg ", "C:\\写真\\", "表.jpg ", ".jpg ", "C:\\写真\\表.jpg"},
        {"a server share", "\\\\server\\share\\pics\\cat.bmp", "\\\\server\\share\\pics\\", "cat.bmp", ".bmp",
            "\\\\server\\share\\pics\\cat.jpg"},
        {"the current folder of a drive", "D:cat.jpeg", "D:", "cat.jpeg", ".jpeg", "D:cat.jpg"},
        {"the forward slash separates too", "C:/pics/cat.jpg", "C:/pics/", "cat.jpg", ".jpg",
            "C:/pics/cat.jpg"},
        {"mixed separators: the last one counts", "C:\\a/b.c/d", "C:\\a/b.c/", "d", "", "C:\\a/b.c/d.jpg"},
        {"a dot in a folder after a forward slash", "C:/my.pics/README", "C:/my.pics/", "README", "",
            "C:/my.pics/README.jpg"},
    };
    // Both lists are compiled everywhere, but only the running system's is used. The same
    // "b\\c:d.e" that stays whole here would be split at the backslash and the colon under the
    // Windows rules.
    const std::vector<NameCase> posix = {
        {"UTF-8 names", "/写真/表.JPEG ", "/写真/", "表.JPEG ", ".JPEG ", "/写真/表.jpg"},
        {"backslash and colon are ordinary", "/a/b\\c:d.e", "/a/", "b\\c:d.e", ".e", "/a/b\\c:d.jpg"},
    };
    // The lists are vectors because the two differ in length: arrays of six and two cases would be
    // different types, which the conditional operator could not choose between.
    for (const auto& c : kv::test::OnWindows ? windows : posix)
        ExpectRoutines(c, SystemFileNames());
}

TEST(FileNames, OutputNameIsFolderPlusPrefixPlusNameWithJpg)
{
    // The output prefix in code page 932: ～ is 0x81 0x60.
    const std::string prefix = "Tessaro(OS9) \x81\x60 ";
    // The folder comes from the untouched path and the name from the path with its extension
    // already changed. For "C:\\pics\\cat.BMP " that is "C:\\pics\\" and "cat.jpg"; the trailing
    // space goes because it was part of the extension ".BMP ".
    const auto outputName = [&](const std::string& filePath) {
        return ExtractFilePath(filePath, WindowsFileNames) + prefix
            + ExtractFileName(ChangeFileExt(filePath, ".jpg", WindowsFileNames), WindowsFileNames);
    };
    // Two results look odd but are expected. Two paths in one string are taken as a single name,
    // so all up to the last backslash is folder and only "b.jpg" gets the prefix. A name that
    // already carries the prefix gets it a second time.
    const struct {
        std::string filePath;
        std::string expected;
    } cases[] = {
        {"C:\\pics\\cat.BMP ", "C:\\pics\\" + prefix + "cat.jpg"},
        {"C:\\pics\\photo.JPEG ", "C:\\pics\\" + prefix + "photo.jpg"},
        {"C:\\cat.jpg ", "C:\\" + prefix + "cat.jpg"},
        {"cat.jpg ", prefix + "cat.jpg"},
        {"C:\\pics\\README ", "C:\\pics\\" + prefix + "README .jpg"},
        {"C:\\my.pics\\README ", "C:\\my.pics\\" + prefix + "README .jpg"},
        {"C:\\pics\\cat.png ", "C:\\pics\\" + prefix + "cat.jpg"},
        {"C:\\pics\\a.jpg C:\\pics\\b.jpg ", "C:\\pics\\a.jpg C:\\pics\\" + prefix + "b.jpg"},
        {"C:\\pics\\" + prefix + "cat.jpg ", "C:\\pics\\" + prefix + prefix + "cat.jpg"},
        {"C:\\" + Photo + "\\" + Table + ".jpg ", "C:\\" + Photo + "\\" + prefix + Table + ".jpg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filePath);
        EXPECT_EQ(outputName(c.filePath), c.expected);
    }
}

TEST(FileNames, IsTrailingByteCountsTheLeadBytesBefore)
{
    // The second argument is a byte index. An odd run of lead bytes directly before it makes the
    // byte a trailing one: one for index 1 of Table, two in 81 81 5C (so not trailing), three
    // after the "a", which ends the run.
    EXPECT_FALSE(IsTrailingByte(Table, 0, CodePage::Cp932));
    EXPECT_TRUE(IsTrailingByte(Table, 1, CodePage::Cp932));
    EXPECT_FALSE(IsTrailingByte(Table, 1, CodePage::Utf8));
    EXPECT_FALSE(IsTrailingByte("\x81\x81\x5C", 2, CodePage::Cp932));
    EXPECT_TRUE(IsTrailingByte("a\x81\x81\x81\x5C", 4, CodePage::Cp932));
    EXPECT_FALSE(IsTrailingByte("\xA0\x5C", 1, CodePage::Cp932)); // 0xA0 is a single-byte character
}

// Gives each test a fresh folder holding a file, a subfolder and, except on Windows, a file whose
// name really ends in a space.
class FileExistsTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(m_folder / "pics");
        // The unnamed stream is destroyed at the end of the statement, which closes the file
        // before any test looks for it.
        std::ofstream(m_folder / "cat.jpg") << "x";
        // Windows strips a trailing space from a name: such a file cannot exist there.
        if (!kv::test::OnWindows)
            std::ofstream(m_folder / "spaced.jpg ") << "x";
    }
    std::string In(const std::string& name) const { return kv::test::Utf8Text(m_folder / name); }

    kv::test::TempFolder m_temporary {"kelvane-fileexists-"};
    // Must stay below m_temporary: members are initialised in the order of declaration, and this
    // one reads the folder's path.
    const std::filesystem::path& m_folder = m_temporary.Path();
};

TEST_F(FileExistsTest, FindsFilesButNotFoldersDisregardingTheSystemsTrailingSpaces)
{
    // On POSIX a name is tried as given and with one trailing space less. "cat.jpg   " loses one
    // of three spaces and is not found, while "spaced.jpg  " loses one of two and matches the real
    // file. No space is ever added, so "spaced.jpg" finds nothing.
    const struct {
        std::string name;
        bool exists;
    } cases[] = {
        {In("cat.jpg"), true},
        {In("cat.jpg "), true},
        // Only Windows disregards every trailing space; POSIX drops only the one that follows
        // each joined argument.
        {In("cat.jpg   "), kv::test::OnWindows},
        // A name that really ends in a space is found as given (POSIX only: see SetUp).
        {In("spaced.jpg "), !kv::test::OnWindows},
        {In("spaced.jpg  "), !kv::test::OnWindows},
        {In("spaced.jpg"), false},
        {In("cat.jp"), false},
        {In(" cat.jpg"), false},
        {In("pics"), false},
        {In("pics "), false},
        {In("missing.jpg "), false},
        {"", false},
        {"   ", false},
    };
    for (const auto& c : cases) {
        // The quotes make trailing spaces visible in a failure message.
        SCOPED_TRACE("'" + c.name + "'");
        EXPECT_EQ(FileExists(c.name), c.exists);
    }
}

TEST_F(FileExistsTest, NameWithoutFolderIsLookedUpInTheCurrentFolder)
{
    // The current folder belongs to the whole process. Both answers are stored and the old folder
    // is put back before they are checked, so that later tests do not resolve relative names in
    // this temporary folder.
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(m_folder);
    const bool found = FileExists("cat.jpg ");
    const bool missing = FileExists("dog.jpg ");
    std::filesystem::current_path(previous);
    EXPECT_TRUE(found);
    EXPECT_FALSE(missing);
}

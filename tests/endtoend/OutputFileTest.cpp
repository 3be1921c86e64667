// The saved file as the whole program names and writes it: beside the source under the prefixed
// name, the empty frame for input it does not load, the error box when the name cannot be
// created, an earlier output replaced only by a complete new one that keeps its permissions, and
// one nobody may write kept.
#include "support/BmpFile.h"
#include "support/Platform.h"
#include "support/ProgramRun.h"
#include "support/SavedPicture.h"
#include "support/TempFolder.h"
#include "support/TestPictures.h"
#include "support/TraceReader.h"

#include "platform/graphics/FontResolver.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/Texts.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace kv::test;

class OutputFileTest : public testing::Test {
protected:
    ProgramResult Run(const ProgramRun& run) { return RunProgram(run, scratch.Path()); }

    // Creates the file at `relative`: bitmap data for a .bmp name in any case, a folder for a
    // name ending in "/", JPEG data for every other name, so that a wrongly loaded file shows.
    void Create(const std::string& relative)
    {
        const std::filesystem::path path = pictures.Path() / Utf8Path(relative);
        if (relative.ends_with("/")) {
            std::filesystem::create_directories(path);
            return;
        }
        std::filesystem::create_directories(path.parent_path());
        std::string lower = relative;
        std::transform(
            lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        if (lower.ends_with(".bmp"))
            SavePhotoBitmap(Utf8Text(path), 800, 600);
        else
            SavePhotoJpeg(Utf8Text(path), 800, 600);
    }

    // Every regular file below the pictures folder with its bytes.
    std::map<std::string, std::vector<std::uint8_t>> Snapshot() const
    {
        std::map<std::string, std::vector<std::uint8_t>> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(pictures.Path()))
            if (entry.is_regular_file())
                files[Utf8Text(entry.path())] = ReadBytes(entry.path());
        return files;
    }

    TempFolder pictures;
    TempFolder scratch;
};

TEST_F(OutputFileTest, OutputIsNamedAfterTheSourceInItsFolder)
{
    const struct {
        const char* what;
        std::vector<std::string> files; // created below the pictures folder
        std::vector<std::string> arguments; // the first is taken below the pictures folder
        bool fromFolder; // run inside pics/ with the arguments as they are
        const char* output; // below the pictures folder
    } cases[] = {
        {"a JPEG in a folder", {"pics/cat.jpg"}, {"pics/cat.jpg"}, false, "pics/Tessaro(OS9) ～ cat.jpg"},
        {"upper-case .BMP", {"pics/cat.BMP"}, {"pics/cat.BMP"}, false, "pics/Tessaro(OS9) ～ cat.jpg"},
        {".JPEG", {"pics/photo.JPEG"}, {"pics/photo.JPEG"}, false, "pics/Tessaro(OS9) ～ photo.jpg"},
        {"no folder given: the current folder", {"pics/cat.jpg"}, {"cat.jpg"}, true,
            "pics/Tessaro(OS9) ～ cat.jpg"},
        {"a path with a space, split in two arguments", {"my pics/cat.jpg"}, {"my", "pics/cat.jpg"}, false,
            "my pics/Tessaro(OS9) ～ cat.jpg"},
        {"an earlier output as input", {"pics/Tessaro(OS9) ～ cat.jpg"}, {"pics/Tessaro(OS9) ～ cat.jpg"},
            false, "pics/Tessaro(OS9) ～ Tessaro(OS9) ～ cat.jpg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RemoveFolder(pictures.Path());
        std::filesystem::create_directory(pictures.Path());
        for (const std::string& file : c.files)
            Create(file);
        const auto before = Snapshot();
        ProgramRun run {.answers = "ok"};
        // Each argument in the system's spelling ("\\" on Windows), the first below the pictures folder.
        for (const std::string& argument : c.arguments)
            run.arguments.push_back(Utf8Text(Utf8Path(argument).make_preferred()));
        if (c.fromFolder)
            run.workingFolder = pictures.Path() / "pics";
        else
            run.arguments[0] = pictures / c.arguments[0];

        const ProgramResult result = Run(run);

        EXPECT_EQ(result.exitStatus, 0);
        const auto boxes = result.trace.Events("box");
        ASSERT_EQ(boxes.size(), 1u) << "no error box";
        EXPECT_EQ(boxes[0].Text("text"), "587 x 571 のTessaro形式で保存しました。");
        const auto files = result.trace.Events("file");
        ASSERT_EQ(files.size(), 1u);
        const std::string output = pictures / c.output;
        EXPECT_EQ(files[0].Text("path"), c.fromFolder ? Utf8Text(Utf8Path(c.output).filename()) : output);
        ASSERT_TRUE(std::filesystem::is_regular_file(Utf8Path(output)));

        // The sources are as they were; the output is the only new file.
        auto after = Snapshot();
        EXPECT_EQ(after.erase(output), 1u);
        EXPECT_TRUE(after == before) << "a source file changed";

        const auto saved = DecodeJpegFile(output);
        EXPECT_EQ(saved->Width(), 600);
        EXPECT_EQ(saved->Height(), 600);
        EXPECT_LT(MeanLevel(*saved, kv::TRect::FromSize(16, 32, 567, 551)), 200.0) << "the picture shows";
    }
}

TEST_F(OutputFileTest, ForwardSlashesAndBackslashesSaveTheSameFileInTheSamePlace)
{
    if (!OnWindows)
        GTEST_SKIP() << "on POSIX systems a backslash is part of a name";
    // PowerShell and Git Bash pass "C:/pics/cat.jpg"; Explorer passes "C:\pics\cat.jpg".
    std::filesystem::create_directory(pictures.Path() / "pics");
    const std::string backslashed = pictures / "pics/cat.jpg";
    std::string forward = backslashed;
    std::replace(forward.begin(), forward.end(), '\\', '/');
    const std::string mixed = Utf8Text(pictures.Path()) + "/pics\\cat.jpg";
    SavePhotoJpeg(backslashed, 800, 600);
    const std::string output = pictures / "pics/Tessaro(OS9) ～ cat.jpg";

    std::vector<std::uint8_t> firstSaved;
    for (const std::string& argument : {backslashed, forward, mixed}) {
        SCOPED_TRACE(argument);
        std::filesystem::remove(Utf8Path(output));
        const ProgramResult result = Run({.arguments = {argument}, .answers = "ok"});
        EXPECT_EQ(result.exitStatus, 0);
        ASSERT_EQ(result.trace.Count("box"), 1u);
        EXPECT_EQ(result.trace.Events("box")[0].Text("text"), "587 x 571 のTessaro形式で保存しました。");
        EXPECT_EQ(FolderNames(pictures.Path() / "pics"),
            (std::vector<std::string> {"Tessaro(OS9) ～ cat.jpg", "cat.jpg"}));
        const auto saved = ReadBytes(output);
        if (firstSaved.empty())
            firstSaved = saved;
        EXPECT_TRUE(saved == firstSaved) << "another picture was saved";
    }
}

TEST_F(OutputFileTest, NameThatCannotBeCreatedIsReportedAndTheRunEnds)
{
    // The tests may run as root, whom a read-only folder does not stop; a folder under the
    // output's name stands for a name the program may not write to.
    const std::string source = pictures / "cat.jpg";
    SavePhotoJpeg(source, 800, 600);
    const std::string output = pictures / "Tessaro(OS9) ～ cat.jpg";
    std::filesystem::create_directory(Utf8Path(output));
    const auto before = Snapshot();

    // Answered after 3 s: the run still ends by itself right after the answer.
    const ProgramResult result = Run({.arguments = {source}, .answers = "ok", .answerDelayMs = 3000});

    EXPECT_EQ(result.exitStatus, 1);
    const Trace& trace = result.trace;
    const auto boxes = trace.Events("box");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text("kind"), "error");
    EXPECT_EQ(boxes[0].Text("caption"), "Kelvane");
    EXPECT_EQ(boxes[0].Text("text"), "ファイル " + output + " を作成できません.");
    EXPECT_EQ(trace.Count("file"), 0u);
    EXPECT_EQ(trace.Count("beep"), 0u);

    // The window stands at the centre while its box is open, and the run ends with the answer:
    // no tick after the box and nobody clicks the window's close box.
    const std::size_t error = trace.IndexOf("box");
    EXPECT_EQ(trace.CountBetween("tick", error, trace.entries.size()), 0u);
    for (std::size_t i = error; i-- > 0;) {
        if (trace.entries[i].Event() == "window") {
            EXPECT_TRUE(trace.entries[i].Bool("visible"));
            break;
        }
    }
    EXPECT_EQ(trace.entries.back().Event(), "exit");
    EXPECT_LE(trace.entries.back().Time(), trace.entries[error].Time() + 40);
    EXPECT_TRUE(Snapshot() == before) << "nothing written, nothing changed";
}

TEST_F(OutputFileTest, EarlierOutputIsReplacedOnlyByACompleteNewOne)
{
    const std::string source = pictures / "cat.jpg";
    const std::string output = pictures / "Tessaro(OS9) ～ cat.jpg";
    SavePhotoJpeg(source, 800, 600);
    ASSERT_EQ(Run({.arguments = {source}, .answers = "ok"}).exitStatus, 0);
    ASSERT_EQ(ReadJpegMarkers(ReadBytes(output)).width, 600);

    // Running again on a smaller picture of the same name overwrites the first output whole.
    SavePhotoJpeg(source, 400, 300);
    const ProgramResult second = Run({.arguments = {source}, .answers = "ok"});
    EXPECT_EQ(second.exitStatus, 0);
    const auto bytes = ReadBytes(output);
    const JpegMarkers markers = ReadJpegMarkers(bytes);
    EXPECT_EQ(markers.width, 300);
    EXPECT_EQ(markers.height, 300);
    EXPECT_TRUE(markers.endsWithEoi);
    ASSERT_EQ(second.trace.Count("file"), 1u);
    EXPECT_EQ(second.trace.Events("file")[0].Int("bytes"), (long long)bytes.size());
    EXPECT_EQ(second.trace.Events("box")[0].Text("text"), "287 x 271 のTessaro形式で保存しました。");
    EXPECT_EQ(FolderNames(pictures.Path()), (std::vector<std::string> {"Tessaro(OS9) ～ cat.jpg", "cat.jpg"}))
        << "no temporary file left behind";

    // A save that cannot replace what stands under the name leaves it, and nothing else, there.
    std::filesystem::remove(Utf8Path(output));
    std::filesystem::create_directory(Utf8Path(output));
    WriteBytes(Utf8Path(output) / "keep.txt", {'k', 'e', 'e', 'p'});
    const ProgramResult failed = Run({.arguments = {source}, .answers = "ok"});
    EXPECT_EQ(failed.exitStatus, 1);
    ASSERT_EQ(failed.trace.Count("box"), 1u);
    EXPECT_EQ(failed.trace.Events("box")[0].Text("text"), "ファイル " + output + " を作成できません.");
    EXPECT_EQ(ReadBytes(Utf8Path(output) / "keep.txt"), (std::vector<std::uint8_t> {'k', 'e', 'e', 'p'}));
    EXPECT_EQ(
        FolderNames(pictures.Path()), (std::vector<std::string> {"Tessaro(OS9) ～ cat.jpg", "cat.jpg"}));
}

TEST_F(OutputFileTest, SavedBytesAreTheSameOnEverySystem)
{
    // A 24-bit bitmap of colour ramps, framed at a fixed minute: the frame, the title text and
    // libjpeg's encoder together must give the Linux build's bytes on Windows too (fingerprint
    // taken on Linux).
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 120; ++x)
            pixels.insert(
                pixels.end(), {std::uint8_t(x * 2), std::uint8_t(y * 2), std::uint8_t((x ^ y) * 4)});
    const std::string source = pictures / "ramps.bmp";
    WriteBytes(source, BmpFile().Width(120).Height(90).BitCount(24).Pixels(pixels).Bytes());

    ASSERT_EQ(Run({.arguments = {source}, .clock = "10:15", .answers = "ok"}).exitStatus, 0);

    const auto saved = ReadBytes(pictures / "Tessaro(OS9) ～ ramps.jpg");
    std::uint64_t fingerprint = 0xCBF29CE484222325; // FNV-1a
    for (const std::uint8_t byte : saved)
        fingerprint = (fingerprint ^ byte) * 0x100000001B3;
    EXPECT_EQ(fingerprint, 0x508CFCC865CAA67BU) << saved.size() << " bytes";
}

TEST_F(OutputFileTest, ReadOnlyOutputIsRefusedAndKept)
{
    // Windows' read-only attribute; on POSIX a mode that no one may write.
    using std::filesystem::perms;
    const std::string source = pictures / "cat.jpg";
    const std::string output = pictures / "Tessaro(OS9) ～ cat.jpg";
    SavePhotoJpeg(source, 800, 600);
    SavePhotoJpeg(output, 60, 40);
    const auto before = ReadBytes(output);
    const perms write = perms::owner_write | perms::group_write | perms::others_write;
    std::filesystem::permissions(Utf8Path(output), write, std::filesystem::perm_options::remove);

    const ProgramResult result = Run({.arguments = {source}, .answers = "ok"});

    EXPECT_EQ(result.exitStatus, 1);
    ASSERT_EQ(result.trace.Count("box"), 1u);
    EXPECT_EQ(result.trace.Events("box")[0].Text("text"), "ファイル " + output + " を作成できません.");
    EXPECT_EQ(result.trace.Count("file"), 0u);
    EXPECT_TRUE(ReadBytes(output) == before) << "the earlier output is left as it was";
    EXPECT_EQ(
        FolderNames(pictures.Path()), (std::vector<std::string> {"Tessaro(OS9) ～ cat.jpg", "cat.jpg"}));
    // Windows deletes no read-only file, not even for the folder's clean-up.
    std::filesystem::permissions(Utf8Path(output), perms::owner_write, std::filesystem::perm_options::add);
}

TEST_F(OutputFileTest, AReplacedOutputKeepsItsPermissionsAndOneNobodyMayWriteIsKept)
{
    if (OnWindows)
        GTEST_SKIP()
            << "POSIX permission modes; Windows' read-only attribute is ReadOnlyOutputIsRefusedAndKept";
    if (OnWeb)
        GTEST_SKIP() << "POSIX permission modes: a program under node does not see the process's umask";
    using std::filesystem::perms;
    const std::string source = pictures / "cat.jpg";
    const std::string output = pictures / "Tessaro(OS9) ～ cat.jpg";
    SavePhotoJpeg(source, 800, 600);
    ASSERT_EQ(Run({.arguments = {source}, .answers = "ok"}).exitStatus, 0);
    const mode_t umask = ::umask(0);
    ::umask(umask);
    EXPECT_EQ(std::filesystem::status(Utf8Path(output)).permissions(), perms(0666 & ~umask)) << "a new file";

    // Each run saves a picture of another size, so a replaced output shows.
    const struct {
        const char* what;
        perms mode;
        bool replaced;
    } cases[] = {
        {"read and write for the owner, read for the group", perms(0640), true},
        {"the owner only", perms(0600), true},
        {"written by everyone", perms(0666), true},
        {"read-only for everyone, also for root", perms(0444), false},
        {"no permission at all", perms::none, false},
    };
    int side = 400;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        side = side == 400 ? 500 : 400;
        SavePhotoJpeg(source, side, side * 3 / 4);
        std::filesystem::permissions(Utf8Path(output), c.mode);
        const auto before = ReadBytes(output);

        const ProgramResult result = Run({.arguments = {source}, .answers = "ok"});

        EXPECT_EQ(std::filesystem::status(Utf8Path(output)).permissions(), c.mode);
        EXPECT_EQ(
            FolderNames(pictures.Path()), (std::vector<std::string> {"Tessaro(OS9) ～ cat.jpg", "cat.jpg"}));
        if (c.replaced) {
            EXPECT_EQ(result.exitStatus, 0);
            EXPECT_EQ(ReadJpegMarkers(ReadBytes(output)).width, side * 3 / 4);
        } else {
            EXPECT_EQ(result.exitStatus, 1);
            ASSERT_EQ(result.trace.Count("box"), 1u);
            EXPECT_EQ(
                result.trace.Events("box")[0].Text("text"), "ファイル " + output + " を作成できません.");
            EXPECT_EQ(result.trace.Count("file"), 0u);
            EXPECT_TRUE(ReadBytes(output) == before) << "the earlier output is left as it was";
        }
    }
}

// An output name that is a link to a folder is replaced by a new file with a new file's mode,
// not the folder's.
TEST_F(OutputFileTest, AnOutputReplacingALinkToAFolderGetsANewFilesMode)
{
    if (OnWindows || OnWeb)
        GTEST_SKIP() << "POSIX symbolic links and permission modes";
    const std::string source = pictures / "cat.jpg";
    const std::string output = pictures / "Tessaro(OS9) ～ cat.jpg";
    SavePhotoJpeg(source, 80, 60);
    std::filesystem::create_directory(Utf8Path(pictures / "album"));
    std::filesystem::permissions(Utf8Path(pictures / "album"), std::filesystem::perms(0755));
    std::filesystem::create_directory_symlink("album", Utf8Path(output));
    const mode_t umask = ::umask(0);
    ::umask(umask);

    const ProgramResult result = Run({.arguments = {source}, .answers = "ok"});

    EXPECT_EQ(result.exitStatus, 0);
    const auto status = std::filesystem::symlink_status(Utf8Path(output));
    EXPECT_EQ(status.type(), std::filesystem::file_type::regular);
    EXPECT_EQ(status.permissions(), std::filesystem::perms(0666 & ~umask));
}

// The title is drawn with the Japanese font: without it, or with a font file that cannot be read,
// the saved frame would carry a title of blanks. One box names the font and nothing is saved.
TEST_F(OutputFileTest, AMissingOrUnreadableFontIsReportedAndNothingIsSaved)
{
    if (OnWindows || OnWeb)
        GTEST_SKIP() << "the fonts are found through fontconfig";
    const auto found = kv::ResolveScreenFont("");
    if (!found)
        GTEST_SKIP() << "no Japanese font to break";
    const std::string font = found->path;
    namespace fs = std::filesystem;
    using Bytes = std::vector<std::uint8_t>;
    const std::string source = pictures / "cat.jpg";
    SavePhotoJpeg(source, 80, 60);
    const std::string earlier = pictures / "Tessaro(OS9) ～ cat.jpg";
    WriteBytes(earlier, {1, 2, 3});

    // A font folder of the test's own: empty, or holding a copy of the font that fontconfig has
    // listed and that was cut short afterwards (as a failing disk would read it).
    TempFolder fonts;
    const auto configure = [&](const std::string& name) {
        const std::string file = fonts / (name + ".conf");
        std::ofstream(Utf8Path(file))
            << "<?xml version=\"1.0\"?><fontconfig><dir>" << (fonts / name) << "</dir><cachedir>"
            << (fonts / "cache") << "</cachedir></fontconfig>";
        return std::vector<std::string> {"FONTCONFIG_FILE=" + file};
    };
    fs::create_directory(Utf8Path(fonts / "none"));
    fs::create_directory(Utf8Path(fonts / "cut"));
    const std::string cut = fonts / "cut/ipagp.ttf";
    fs::copy_file(Utf8Path(font), Utf8Path(cut));
    // fontconfig trusts no cache of a folder changed within the last second or so.
    fs::last_write_time(Utf8Path(fonts / "cut"), fs::file_time_type::clock::now() - std::chrono::hours(1));
    const std::vector<std::string> cutEnvironment = configure("cut");
    ChildProcess cache(
        {.program = "/usr/bin/fc-cache", .arguments = {fonts / "cut"}, .environment = cutEnvironment});
    ASSERT_EQ(cache.Wait(), 0);
    fs::resize_file(Utf8Path(cut), fs::file_size(Utf8Path(cut)) / 8);
    const struct {
        const char* what;
        std::vector<std::string> environment;
        std::string text;
    } cases[] = {
        {"an unreadable font", cutEnvironment, kv::FormatText(kv::Texts::FontUnreadable, {cut}) + "."},
        {"no font", configure("none"), kv::Texts::FontMissing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ProgramResult result
            = Run({.arguments = {source}, .answers = "ok", .environment = c.environment});

        EXPECT_EQ(result.exitStatus, 1);
        const auto boxes = result.trace.Events("box");
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].Text("text"), c.text);
        EXPECT_EQ(result.trace.Count("file"), 0u);
        EXPECT_EQ(ReadBytes(earlier), (Bytes {1, 2, 3}));
    }
}

} // namespace

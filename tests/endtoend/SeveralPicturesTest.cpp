// Several pictures dropped at once, through the whole program on the headless backend: each is
// framed, slid in and saved exactly as a run of its own would save it, what cannot be framed is
// named with its reason, and one box at the end reports them all.
#include "support/Folders.h"
#include "support/ProgramRun.h"
#include "support/TempFolder.h"
#include "support/TestPictures.h"
#include "support/TraceReader.h"
#include "support/Utf8Path.h"

#include "platform/runtime/Format.h"
#include "platform/runtime/Texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace kv::test;
namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

const std::string Prefix = "Tessaro(OS9) ～ ";

class SeveralPicturesTest : public testing::Test {
protected:
    ProgramResult Run(const ProgramRun& run) { return RunProgram(run, scratch.Path()); }

    TempFolder pictures;
    TempFolder scratch;
};

// The name without its extension.
std::string Stem(const std::string& name)
{
    return name.substr(0, name.rfind('.'));
}

// Whether the window's rectangle in a window event lies wholly outside the screen.
bool WhollyOffScreen(const TraceEntry& window, int screenWidth, int screenHeight)
{
    const long long left = window.Int("left"), top = window.Int("top");
    return left + window.Int("width") <= 0 || top + window.Int("height") <= 0 || left >= screenWidth
        || top >= screenHeight;
}

TEST_F(SeveralPicturesTest, EachPictureIsSavedAsARunOfItsOwnWouldSaveIt)
{
    // Sizes that give different windows, a tiny one among them, so that each picture's turn must
    // start from the window as designed.
    const struct {
        const char* name;
        int width, height;
    } sources[] = {{"a.jpg", 800, 600}, {"b.bmp", 40, 30}, {"c.bmp", 300, 400}, {"d.jpg", 2000, 1500},
        {"e.JPEG", 500, 500}};
    std::vector<std::string> arguments;
    std::vector<Bytes> alone;
    for (const auto& source : sources) {
        const std::string path = pictures / source.name;
        if (std::string(source.name).ends_with(".bmp"))
            SavePhotoBitmap(path, source.width, source.height);
        else
            SavePhotoJpeg(path, source.width, source.height);
        arguments.push_back(path);
        // What a run of its own saves.
        ASSERT_EQ(Run({.arguments = {path}, .answers = "ok"}).exitStatus, 0);
        const std::string output = pictures / (Prefix + Stem(source.name) + ".jpg");
        alone.push_back(ReadBytes(output));
        fs::remove(Utf8Path(output));
    }

    const ProgramResult result = Run({.arguments = arguments, .answers = "ok", .answerDelayMs = 3000});

    EXPECT_EQ(result.exitStatus, 0) << result.errorOutput;
    const Trace& trace = result.trace;
    const auto files = trace.Events("file");
    ASSERT_EQ(files.size(), std::size(sources));
    for (std::size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(sources[i].name);
        const std::string output = pictures / (Prefix + Stem(sources[i].name) + ".jpg");
        EXPECT_EQ(files[i].Text("path"), output) << "in the order given";
        EXPECT_TRUE(ReadBytes(output) == alone[i]) << "not the bytes a run of its own saves";
    }

    // One box, at the end, after one beep.
    const auto boxes = trace.Events("box");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text("kind"), "message");
    EXPECT_EQ(boxes[0].Text("caption"), "Kelvane");
    EXPECT_EQ(boxes[0].Text("text"),
        "5 個の画像をTessaro形式で保存しました。\n\n保存したファイル:\n"
        "Tessaro(OS9) ～ a.jpg (587 x 571)\nTessaro(OS9) ～ b.jpg (17 x 1)\nTessaro(OS9) ～ c.jpg (287 x "
        "271)\n"
        "Tessaro(OS9) ～ d.jpg (587 x 571)\nTessaro(OS9) ～ e.jpg (487 x 471)");
    EXPECT_GT(trace.IndexOf("box"), trace.IndexOf("file", trace.IndexOf("file") + 1));
    EXPECT_EQ(trace.Count("beep"), 1u);
    EXPECT_EQ(trace.entries.back().Event(), "exit");
    EXPECT_LE(trace.entries.back().Time(), boxes[0].Time() + 40);

    // Each picture slides in: the window is hidden after each save and shown again wholly off screen.
    int appearances = 0;
    bool visible = false;
    for (const TraceEntry& window : trace.Events("window")) {
        if (window.Bool("visible") && !visible) {
            ++appearances;
            EXPECT_TRUE(WhollyOffScreen(window, 1024, 768)) << "appearance " << appearances;
        }
        visible = window.Bool("visible");
    }
    EXPECT_EQ(appearances, 5);
}

TEST_F(SeveralPicturesTest, WhatCannotBeFramedIsNamedAndTheRestIsSaved)
{
    SavePhotoJpeg(pictures / "good1.jpg", 80, 60);
    SavePhotoBitmap(pictures / "good2.bmp", 60, 80);
    SavePhotoJpeg(pictures / "holiday.tif", 80, 60);
    fs::create_directory(Utf8Path(pictures / "album.jpg"));
    WriteBytes(pictures / "noise.jpg", Bytes(64, 0x5A));
    WriteBytes(pictures / "empty.jpg", {});
    SavePhotoJpeg(pictures / "locked.jpg", 80, 60);
    fs::create_directory(Utf8Path(pictures / (Prefix + "locked.jpg"))); // its output cannot be created
    // Earlier outputs of the pictures that fail stay as they were.
    const std::vector<std::string> earlier
        = {Prefix + "holiday.jpg", Prefix + "noise.jpg", Prefix + "empty.jpg"};
    for (const std::string& name : earlier)
        WriteBytes(pictures / name, {7, 7, 7});
    std::vector<std::string> namesBefore = FolderNames(pictures.Path());

    const ProgramResult result = Run({.arguments
        = {pictures / "good1.jpg", pictures / "missing.jpg", pictures / "holiday.tif", pictures / "album.jpg",
            pictures / "noise.jpg", pictures / "empty.jpg", pictures / "locked.jpg", pictures / "good2.bmp"},
        .answers = "ok",
        .answerDelayMs = 3000});

    EXPECT_EQ(result.exitStatus, 1) << "something was not saved";
    const Trace& trace = result.trace;
    const auto files = trace.Events("file");
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].Text("path"), pictures / (Prefix + "good1.jpg"));
    EXPECT_EQ(files[1].Text("path"), pictures / (Prefix + "good2.jpg"));

    const auto boxes = trace.Events("box");
    ASSERT_EQ(boxes.size(), 1u) << "one box for the whole run";
    EXPECT_EQ(boxes[0].Text("kind"), "error");
    const std::string text = boxes[0].Text("text");
    EXPECT_TRUE(
        text.starts_with("2 個の画像をTessaro形式で保存しました。\n6 個のファイルは保存しませんでした。\n\n"))
        << text;
    const std::string cannotCreate
        = kv::FormatText(kv::Texts::FileCannotCreate, {pictures / (Prefix + "locked.jpg")});
    EXPECT_NE(text.find("\n\n保存したファイル:\nTessaro(OS9) ～ good1.jpg (47 x 31)\n"
                        "Tessaro(OS9) ～ good2.jpg (47 x 31)\n\n"
                        "保存しなかったファイル:\n"
                        "missing.jpg (見つかりません)\n"
                        "holiday.tif (Kelvane が読める画像ではありません)\n"
                        "album.jpg (フォルダーです)\n"
                        "noise.jpg (JPEG エラー #"),
        std::string::npos)
        << text;
    EXPECT_NE(
        text.find(")\nempty.jpg (画像のデータが途中で終わっているか、壊れています)\n"), std::string::npos)
        << text;
    EXPECT_TRUE(text.ends_with("\nlocked.jpg (" + cannotCreate + ")")) << text;
    EXPECT_EQ(trace.entries.back().Event(), "exit");
    EXPECT_LE(trace.entries.back().Time(), boxes[0].Time() + 40);

    // The two outputs are all that is new; the earlier outputs of the failures are untouched.
    namesBefore.push_back(Prefix + "good1.jpg");
    namesBefore.push_back(Prefix + "good2.jpg");
    std::sort(namesBefore.begin(), namesBefore.end());
    EXPECT_EQ(FolderNames(pictures.Path()), namesBefore);
    for (const std::string& name : earlier)
        EXPECT_EQ(ReadBytes(pictures / name), (Bytes {7, 7, 7})) << name;
}

TEST_F(SeveralPicturesTest, ArgumentsAreOnePathFirstAndSeveralOnlyWhenTwoNameFilesOrFolders)
{
    SavePhotoJpeg(pictures / "cat.jpg", 80, 60);
    SavePhotoJpeg(pictures / "my pics.jpg", 80, 60);
    // Files named like the path's halves, so that both arguments name files of their own.
    SavePhotoJpeg(pictures / "my", 80, 60);
    SavePhotoJpeg(pictures / "pics.jpg", 80, 60);
    fs::create_directory(Utf8Path(pictures / "album"));
    const struct {
        const char* what;
        std::vector<std::string> arguments; // below the pictures folder
        int exitStatus;
        std::vector<std::string> saved;
        std::string firstBox; // a prefix
    } cases[] = {
        // The joined name is found first: one picture, even though "my" is a file too.
        {"a path split at its space", {"my", "pics.jpg"}, 0, {"my pics.jpg"}, "47 x 31 のTessaro形式で"},
        {"one file and a missing name", {"cat.jpg", "missing.jpg"}, 1, {},
            "ファイル " + pictures / "cat.jpg" + " missing.jpg が見つかりません."},
        {"two files", {"cat.jpg", "my pics.jpg"}, 0, {"cat.jpg", "my pics.jpg"}, "2 個の画像を"},
        // A folder counts as much as a file: the picture beside it is framed, the folder listed.
        {"a folder and one file", {"album", "cat.jpg"}, 1, {"cat.jpg"},
            "1 個の画像をTessaro形式で保存しました。\n1 個のファイルは保存しませんでした。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The first argument with its folder, the others as they are, inside the pictures folder.
        ProgramRun run {.answers = "ok", .workingFolder = pictures.Path()};
        run.arguments.push_back(pictures / c.arguments[0]);
        for (std::size_t i = 1; i < c.arguments.size(); ++i)
            run.arguments.push_back(c.arguments[i]);

        const ProgramResult result = Run(run);

        EXPECT_EQ(result.exitStatus, c.exitStatus);
        std::vector<std::string> saved;
        for (const TraceEntry& file : result.trace.Events("file"))
            saved.push_back(Utf8Text(Utf8Path(file.Text("path")).filename()));
        std::vector<std::string> expected;
        for (const std::string& name : c.saved)
            expected.push_back(Prefix + name);
        EXPECT_EQ(saved, expected);
        const auto boxes = result.trace.Events("box");
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_TRUE(boxes[0].Text("text").starts_with(c.firstBox)) << boxes[0].Text("text");
        for (const std::string& name : c.saved)
            fs::remove(Utf8Path(pictures / (Prefix + name)));
    }
}

// The run ends as soon as the closing box is answered, whatever became of the pictures: the
// exit follows the answer within a few ticks, not the scripted user's last resort.
void ExpectEndsWithTheBox(const ProgramResult& result)
{
    const auto boxes = result.trace.Events("box");
    ASSERT_EQ(boxes.size(), 1u) << "one box for the whole run";
    EXPECT_EQ(result.trace.entries.back().Event(), "exit");
    EXPECT_LE(result.trace.entries.back().Time(), boxes[0].Time() + 40);
    EXPECT_EQ(result.errorOutput.find("waits for nothing"), std::string::npos) << result.errorOutput;
}

TEST_F(SeveralPicturesTest, WhenNothingCanBeFramedTheBoxSaysSoAndTheRunEnds)
{
    WriteBytes(pictures / "notes.txt", Bytes(16, 'x'));
    fs::create_directory(Utf8Path(pictures / "album"));

    const ProgramResult result
        = Run({.arguments = {pictures / "notes.txt", pictures / "album"}, .answers = "ok"});

    EXPECT_EQ(result.exitStatus, 1);
    ExpectEndsWithTheBox(result);
    const std::string text = result.trace.Events("box")[0].Text("text");
    EXPECT_TRUE(text.starts_with("画像は 1 つも保存しませんでした。\n\n保存しなかったファイル:\nnotes.txt ("))
        << text;
    EXPECT_TRUE(text.ends_with("\nalbum (フォルダーです)")) << text;
    EXPECT_EQ(result.trace.Count("file"), 0u);
}

TEST_F(SeveralPicturesTest, ARunNeverReplacesAFrameItSavedItself)
{
    // Three pictures whose frames share one name; the first one's frame is kept.
    SavePhotoJpeg(pictures / "p.jpg", 800, 600);
    SavePhotoJpeg(pictures / "p.JPEG", 400, 300);
    SavePhotoBitmap(pictures / "p.bmp", 300, 400);
    const std::string output = pictures / (Prefix + "p.jpg");
    ASSERT_EQ(Run({.arguments = {pictures / "p.jpg"}, .answers = "ok"}).exitStatus, 0);
    const Bytes alone = ReadBytes(output);
    WriteBytes(output, {7, 7, 7}); // an earlier run's output is replaced as always

    const ProgramResult result
        = Run({.arguments = {pictures / "p.jpg", pictures / "p.JPEG", pictures / "p.bmp"},
            .answers = "ok",
            .answerDelayMs = 3000});

    EXPECT_EQ(result.exitStatus, 1);
    ExpectEndsWithTheBox(result);
    EXPECT_EQ(result.trace.Count("file"), 1u);
    EXPECT_TRUE(ReadBytes(output) == alone) << "not the first picture's frame";
    EXPECT_EQ(result.trace.Events("box")[0].Text("text"),
        "1 個の画像をTessaro形式で保存しました。\n2 個のファイルは保存しませんでした。\n\n"
        "保存したファイル:\nTessaro(OS9) ～ p.jpg (587 x 571)\n\n保存しなかったファイル:\n"
        "p.JPEG (Tessaro(OS9) ～ p.jpg は p.jpg から保存したばかりです)\n"
        "p.bmp (Tessaro(OS9) ～ p.jpg は p.jpg から保存したばかりです)");
}

TEST_F(SeveralPicturesTest, ClosingTheWindowCancelsTheRestAndTheBoxSaysSo)
{
    std::vector<std::string> arguments;
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"}) {
        SavePhotoJpeg(pictures / name, 80, 60);
        arguments.push_back(pictures / name);
    }
    // Each small picture slides in for about 400 ms: the close comes during the second one's slide.
    const ProgramResult result = Run({.arguments = arguments, .answers = "ok", .closeAtMs = 600});

    EXPECT_EQ(result.exitStatus, 1);
    ExpectEndsWithTheBox(result);
    EXPECT_EQ(result.trace.Count("file"), 1u);
    EXPECT_EQ(result.trace.Events("box")[0].Text("text"),
        "1 個の画像をTessaro形式で保存しました。\n3 個のファイルは保存しませんでした。\n\n"
        "保存したファイル:\nTessaro(OS9) ～ a.jpg (47 x 31)\n\n保存しなかったファイル:\n"
        "b.jpg (ウィンドウが閉じられたので中止しました)\nc.jpg (ウィンドウが閉じられたので中止しました)\n"
        "d.jpg (ウィンドウが閉じられたので中止しました)");
    EXPECT_FALSE(fs::exists(Utf8Path(pictures / (Prefix + "b.jpg"))));
}

TEST_F(SeveralPicturesTest, TheBoxListsAFewFilesAndCountsTheRest)
{
    std::vector<std::string> arguments;
    for (const char* name : {"a.jpg", "b.jpg"}) {
        SavePhotoJpeg(pictures / name, 40, 30);
        arguments.push_back(pictures / name);
    }
    for (int i = 0; i < 79; ++i) {
        const std::string name = pictures / ("notes" + std::to_string(i) + ".txt");
        WriteBytes(name, Bytes(4, 'x'));
        arguments.push_back(name);
    }

    const ProgramResult result = Run({.arguments = arguments, .answers = "ok"});

    EXPECT_EQ(result.exitStatus, 1);
    ExpectEndsWithTheBox(result);
    const std::string text = result.trace.Events("box")[0].Text("text");
    EXPECT_TRUE(text.starts_with(
        "2 個の画像をTessaro形式で保存しました。\n79 個のファイルは保存しませんでした。\n\n"
        "保存したファイル:\nTessaro(OS9) ～ a.jpg (17 x 1)\nTessaro(OS9) ～ b.jpg (17 x 1)\n\n"
        "保存しなかったファイル:\nnotes0.txt ("))
        << text;
    EXPECT_TRUE(text.ends_with(")\nnotes9.txt (Kelvane が読める画像ではありません)\n(ほか 69 件)")) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 18) << "twelve files and the count of the rest";
}

} // namespace

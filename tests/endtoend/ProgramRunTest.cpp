// The whole program, run as its own process on the headless backend: the slide from each side,
// the saved JPEG, the boxes, the prompt without a file, names that are no picture, damaged and
// tiny pictures. Each test
// reads the run's trace and the file it wrote.
#include "support/ProgramRun.h"
#include "support/Platform.h"
#include "support/SavedPicture.h"
#include "support/TempFolder.h"
#include "support/TestPictures.h"
#include "support/TraceReader.h"

#include "platform/graphics/PictureFormats.h"
#include "platform/runtime/ErrorText.h"
#include "platform/runtime/FileNames.h"
#include "platform/runtime/Texts.h"
#include "platform/shell/FileAddress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace kv::test;

const std::string CompletionAt600 = "587 x 571 のTessaro形式で保存しました。";

// A folder as the running program sees its own place: on POSIX every link resolved, as the
// system reports the program's file.
std::filesystem::path RealFolder(const std::filesystem::path& folder)
{
    return OnWindows ? folder : std::filesystem::canonical(folder);
}

// The file: address of the information page in `folder`.
std::string PageAddressIn(const std::filesystem::path& folder)
{
    return kv::FileAddress(Utf8Text(RealFolder(folder) / "kelvane-info.html"), kv::SystemPathStyle());
}

const std::filesystem::path BuildFolder = Utf8Path(KELVANE_PROGRAM).parent_path();

// A copy of the built program under another name, with what it loads from its own folder: the
// WebAssembly program's loader its kelvane.wasm, the Windows program its DLLs (as installed).
void CopyProgram(const std::string& copy)
{
    std::filesystem::copy_file(KELVANE_PROGRAM, Utf8Path(copy));
    std::filesystem::permissions(
        Utf8Path(copy), std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);
    const std::filesystem::path folder = Utf8Path(copy).parent_path();
    if (OnWeb)
        std::filesystem::copy_file(BuildFolder / "kelvane.wasm", folder / "kelvane.wasm");
    if (OnWindows) {
        for (const char* dll : {"libheif.dll", "libde265.dll"})
            std::filesystem::copy_file(BuildFolder / dll, folder / dll);
    }
}

class ProgramRunTest : public testing::Test {
protected:
    ProgramResult Run(const ProgramRun& run) { return RunProgram(run, scratch.Path()); }

    TempFolder pictures;
    TempFolder scratch;
};

struct Place {
    int left;
    int top;
    friend bool operator==(const Place&, const Place&) = default;
};

std::ostream& operator<<(std::ostream& out, const Place& place)
{
    return out << "(left " << place.left << ", top " << place.top << ")";
}

Place PlaceOf(const TraceEntry& window)
{
    return {int(window.Int("left")), int(window.Int("top"))};
}

// The last window event before entry `index`.
const TraceEntry* WindowBefore(const Trace& trace, std::size_t index)
{
    for (std::size_t i = std::min(index, trace.entries.size()); i-- > 0;)
        if (trace.entries[i].Event() == "window")
            return &trace.entries[i];
    return nullptr;
}

TEST_F(ProgramRunTest, TypicalRunSavesTheFramedCropBesideTheSource)
{
    const std::string source = pictures / "cat.jpg";
    SavePhotoJpeg(source, 800, 600);
    const auto sourceBytes = ReadBytes(source);

    const ProgramResult result = Run({.arguments = {source}, .clock = "10:15", .answers = "ok"});

    EXPECT_EQ(result.exitStatus, 0);
    const Trace& trace = result.trace;
    const std::string output = pictures / "Tessaro(OS9) ～ cat.jpg";
    const auto files = trace.Events("file");
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].Text("path"), output);
    EXPECT_EQ(files[0].Int("bytes"), (long long)std::filesystem::file_size(Utf8Path(output)));

    const auto boxes = trace.Events("box");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text("kind"), "message");
    EXPECT_EQ(boxes[0].Text("caption"), "Kelvane");
    EXPECT_EQ(boxes[0].Text("text"), CompletionAt600);
    EXPECT_NE(result.errorOutput.find("[Kelvane] " + CompletionAt600 + "\n"), std::string::npos);

    // The file, then the beep, then the completion message, then the end.
    const std::size_t file = trace.IndexOf("file");
    const std::size_t beep = trace.IndexOf("beep");
    const std::size_t box = trace.IndexOf("box");
    const std::size_t exit = trace.IndexOf("exit");
    EXPECT_LT(file, beep);
    EXPECT_LT(beep, box);
    EXPECT_EQ(exit, trace.entries.size() - 1);
    EXPECT_EQ(trace.entries[exit].Int("code"), 0);
    const TraceEntry* saved = WindowBefore(trace, file);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->Int("client_width"), 600);
    EXPECT_EQ(saved->Int("client_height"), 600);
    EXPECT_TRUE(saved->Bool("visible"));

    const auto outputBytes = ReadBytes(output);
    const JpegMarkers markers = ReadJpegMarkers(outputBytes);
    EXPECT_TRUE(markers.jfif);
    EXPECT_EQ(markers.frameMarker, 0xC0) << "one sequential baseline frame";
    EXPECT_EQ(markers.components, 3);
    EXPECT_EQ(markers.width, 600);
    EXPECT_EQ(markers.height, 600);
    EXPECT_EQ(markers.luminanceTable, ScaledLuminanceTable(80));
    EXPECT_TRUE(markers.endsWithEoi);

    // The content area (6, 22, 587 × 571) holds the source moved by (−106, −14): content pixel
    // (x, y) shows source pixel (x − 6 + 106, y − 22 + 14). Both went through JPEG, so compare
    // loosely: about 0.8 levels at the right place, about 4 with the crop 4 pixels off.
    const auto saved600 = DecodeJpegFile(output);
    const auto original = DecodeJpegFile(source);
    const kv::TRect content = kv::TRect::FromSize(8, 24, 583, 567);
    EXPECT_LT(MeanDifference(*saved600, content, *original, 100, -8), 1.5);
    EXPECT_GT(MeanDifference(*saved600, content, *original, 104, -4), 3.0);

    EXPECT_EQ(ReadBytes(source), sourceBytes);
    EXPECT_EQ(
        FolderNames(pictures.Path()), (std::vector<std::string> {"Tessaro(OS9) ～ cat.jpg", "cat.jpg"}));
}

TEST_F(ProgramRunTest, SlidesInFromTheSideTheMinuteHandPointsTo)
{
    const struct {
        const char* side;
        const char* clock;
        const char* screen;
        int pictureWidth, pictureHeight;
        int client;
        Place parked; // where the first tick parks the resized window; first shown there
        int moves; // 32-pixel steps before the finish
        Place final;
    } cases[] = {
        {"right", "10:15", "1024x768", 800, 600, 600, {1044, 72}, 27, {180, 72}},
        // 27 moves from −626; the 28th tick finishes at 238, 29 pixels right of the centre.
        {"left", "10:45", "1024x768", 800, 600, 600, {-626, 72}, 27, {238, 72}},
        {"top", "09:00", "1024x768", 800, 600, 600, {209, -644}, 23, {209, 92}},
        {"bottom", "10:30", "1024x768", 800, 600, 600, {209, 788}, 23, {209, 52}},
        // A 300-pixel-high window on a 2160-pixel-high screen still starts below its edge.
        {"bottom, tall screen", "10:30", "1024x2160", 400, 276, 276, {371, 2180}, 40, {371, 900}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.side);
        const std::string source = pictures / "cat.bmp";
        SavePhotoBitmap(source, c.pictureWidth, c.pictureHeight);

        const ProgramResult result
            = Run({.arguments = {source}, .clock = c.clock, .screen = c.screen, .answers = "ok"});
        EXPECT_EQ(result.exitStatus, 0);
        const Trace& trace = result.trace;

        const auto windows = trace.Events("window");
        const auto shown = std::find_if(
            windows.begin(), windows.end(), [](const TraceEntry& w) { return w.Bool("visible"); });
        ASSERT_NE(shown, windows.end());
        EXPECT_EQ(PlaceOf(*shown), c.parked) << "first shown where it is parked for its size";
        EXPECT_EQ(shown->Int("client_width"), c.client);

        const std::size_t firstTick = trace.IndexOf("tick");
        const std::size_t file = trace.IndexOf("file");
        ASSERT_LT(file, trace.entries.size());
        EXPECT_EQ(trace.CountBetween("tick", 0, file), std::size_t(c.moves + 1))
            << "one tick per move, then the finish";

        // After the parking each window change is one step toward the centre.
        std::size_t parked = firstTick;
        while (parked < file
            && !(trace.entries[parked].Event() == "window" && PlaceOf(trace.entries[parked]) == c.parked))
            ++parked;
        ASSERT_LT(parked, file) << "parked at " << c.parked;
        Place place = c.parked;
        int moves = 0;
        for (std::size_t i = parked + 1; i < file; ++i) {
            if (trace.entries[i].Event() != "window" || PlaceOf(trace.entries[i]) == place)
                continue;
            const Place next = PlaceOf(trace.entries[i]);
            const int dx = next.left - place.left;
            const int dy = next.top - place.top;
            EXPECT_TRUE((dy == 0 && (dx == 32 || dx == -32)) || (dx == 0 && (dy == 32 || dy == -32)))
                << "from " << place << " to " << next;
            place = next;
            ++moves;
        }
        EXPECT_EQ(moves, c.moves);
        EXPECT_EQ(place, c.final);
        const TraceEntry* saved = WindowBefore(trace, file);
        ASSERT_NE(saved, nullptr);
        EXPECT_EQ(saved->Int("client_width"), c.client);
        EXPECT_EQ(saved->Int("client_height"), c.client);
        EXPECT_TRUE(saved->Bool("visible"));
    }
}

TEST_F(ProgramRunTest, WindowIsFirstSeenWhollyOffScreenAndSlidesIn)
{
    struct Screen {
        const char* size;
        int width, height;
    };
    const Screen screens[] = {{"1024x768", 1024, 768}, {"1920x1080", 1920, 1080}, {"3840x2160", 3840, 2160}};
    const char* clocks[] = {"10:15", "10:45", "09:00", "10:30"}; // right, left, top, bottom
    const struct {
        int width, height;
    } pictures_[] = {{40, 30}, {800, 600}};
    for (const auto& picture : pictures_) {
        const std::string source = pictures / "cat.bmp";
        SavePhotoBitmap(source, picture.width, picture.height);
        for (const Screen& screen : screens) {
            for (const char* clock : clocks) {
                SCOPED_TRACE(testing::Message()
                    << picture.width << "x" << picture.height << " on " << screen.size << " at " << clock);
                const ProgramResult result
                    = Run({.arguments = {source}, .clock = clock, .screen = screen.size, .answers = "ok"});
                EXPECT_EQ(result.exitStatus, 0);
                const auto windows = result.trace.Events("window");
                const auto shown = std::find_if(
                    windows.begin(), windows.end(), [](const TraceEntry& w) { return w.Bool("visible"); });
                ASSERT_NE(shown, windows.end());
                const int left = int(shown->Int("left")), top = int(shown->Int("top"));
                const int right = left + int(shown->Int("width")), bottom = top + int(shown->Int("height"));
                EXPECT_TRUE(right <= 0 || bottom <= 0 || left >= screen.width || top >= screen.height)
                    << "first seen at " << PlaceOf(*shown);
                // It slid in: it ends on screen, moved by whole steps from where it was first seen.
                const TraceEntry* saved = WindowBefore(result.trace, result.trace.IndexOf("file"));
                ASSERT_NE(saved, nullptr);
                EXPECT_NE(PlaceOf(*saved), PlaceOf(*shown));
                EXPECT_GE(saved->Int("left"), 0);
                EXPECT_GE(saved->Int("top"), 0);
            }
        }
    }
}

TEST_F(ProgramRunTest, WithoutAFileItPromptsAndOffersTheInformationPage)
{
    // The build's default: the page beside the built program, which takes the program's name.
    const std::string address = PageAddressIn(BuildFolder) + "?pf=w&sn=kelvane";
    const struct {
        const char* what;
        std::optional<std::string> answers;
        int questionAnswer;
        bool opens;
    } cases[] = {
        {"yes", "ok,yes", 6, true},
        {"no", "ok,no", 7, false},
        {"the close box", "ok,close", 2, false},
        {"no answer: the cancel button, no", std::nullopt, 7, false},
        {"prompt closed by its close box, then yes", "close,yes", 6, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ProgramResult result = Run({.arguments = {}, .answers = c.answers});
        EXPECT_EQ(result.exitStatus, 0);
        const Trace& trace = result.trace;

        ASSERT_EQ(trace.Count("beep"), 1u);
        const auto boxes = trace.Events("box");
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_LT(trace.IndexOf("beep"), trace.IndexOf("box"));
        EXPECT_EQ(boxes[0].Text("kind"), "message");
        EXPECT_EQ(boxes[0].Text("caption"), "Kelvane");
        EXPECT_EQ(boxes[0].Text("text"), "アイコン（実行ファイル）上に画像ファイルをドロップしてください。");
        EXPECT_EQ(boxes[1].Text("kind"), "confirm");
        EXPECT_EQ(boxes[1].Text("caption"), "確認");
        EXPECT_EQ(boxes[1].Text("text"), "インフォメーションを参照しますか？");
        EXPECT_EQ(boxes[1].Int("answer"), c.questionAnswer);

        const auto opened = trace.Events("open");
        ASSERT_EQ(opened.size(), c.opens ? 1u : 0u);
        if (c.opens) {
            EXPECT_EQ(opened[0].Text("address"), address);
        }
        EXPECT_EQ(trace.Count("file"), 0u);

        // Ticks ran inside the dialogs and only hid the hidden window; the first tick after the
        // question ends the run. The window never shows.
        const std::size_t question = trace.IndexOf("box", trace.IndexOf("box") + 1);
        EXPECT_GT(trace.CountBetween("tick", 0, question), 0u);
        for (const TraceEntry& window : trace.Events("window"))
            EXPECT_FALSE(window.Bool("visible"));
        const std::size_t exit = trace.IndexOf("exit");
        EXPECT_EQ(exit, trace.entries.size() - 1);
        EXPECT_EQ(trace.CountBetween("tick", question, exit), 1u);
        EXPECT_EQ(trace.entries[exit].Int("code"), 0);
    }
}

TEST_F(ProgramRunTest, TheBuildFolderHoldsTheInformationPageWithTheProgramsVersion)
{
    const std::filesystem::path page = BuildFolder / "kelvane-info.html";
    ASSERT_TRUE(std::filesystem::is_regular_file(page)) << page;
    std::ifstream file(page, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());

    const ProgramResult version = Run({.arguments = {"--version"}});
    const std::string number = version.output.substr(version.output.rfind(' ') + 1);
    ASSERT_FALSE(number.empty());
    EXPECT_NE(text.find("Kelvane <span id=\"version\">" + number.substr(0, number.find_first_of("\r\n"))),
        std::string::npos);
    EXPECT_EQ(text.find("@KELVANE_VERSION@"), std::string::npos) << "a version left unfilled";
    // Self-contained: nothing is fetched from anywhere, not even the site icon a browser would
    // otherwise ask for beside the page (it is empty, in place).
    const std::string noIcon = "<link rel=\"icon\" href=\"data:,\">";
    const std::size_t icon = text.find(noIcon);
    ASSERT_NE(icon, std::string::npos);
    std::string rest = text;
    rest.erase(icon, noIcon.size());
    for (const char* fetch : {"src=", "<link", "url(", "@import"})
        EXPECT_EQ(rest.find(fetch), std::string::npos) << fetch;
}

TEST_F(ProgramRunTest, InformationAddressEndsInTheProgramFilesOwnName)
{
    // Renamed, with a space, double-byte characters and two dots: the last extension goes and
    // the name is not percent-encoded. The page beside it lies in a folder whose name is.
    const std::string folder = scratch / "配布 #1%";
    std::filesystem::create_directory(Utf8Path(folder));
    const std::string renamed = folder + (OnWindows ? "\\" : "/") + "写真 表示.v2.bin";
    CopyProgram(renamed);
    std::filesystem::copy_file(BuildFolder / "kelvane-info.html", Utf8Path(folder) / "kelvane-info.html");

    const ProgramResult result = Run({.arguments = {}, .answers = "ok,yes", .program = renamed});

    EXPECT_EQ(result.exitStatus, 0);
    const auto opened = result.trace.Events("open");
    ASSERT_EQ(opened.size(), 1u);
    const std::string scratchAddress
        = kv::FileAddress(Utf8Text(RealFolder(scratch.Path())), kv::SystemPathStyle());
    EXPECT_EQ(opened[0].Text("address"),
        scratchAddress + "/%E9%85%8D%E5%B8%83%20%231%25/kelvane-info.html?pf=w&sn=写真 表示.v2");
}

TEST_F(ProgramRunTest, WithoutThePageBesideItTheAddressIsWhereTheInstalledPageWouldBe)
{
    // The browser then says the page is missing: a damaged installation shows as one.
    const std::string moved = scratch / (OnWindows ? "bin\\kelvane.exe" : "bin/kelvane");
    std::filesystem::create_directory(scratch.Path() / "bin");
    CopyProgram(moved);

    const ProgramResult result = Run({.arguments = {}, .answers = "ok,yes", .program = moved});

    EXPECT_EQ(result.exitStatus, 0);
    const auto opened = result.trace.Events("open");
    ASSERT_EQ(opened.size(), 1u);
    // The WebAssembly program's only place is beside it.
    const std::filesystem::path installed
        = OnWindows || OnWeb ? scratch.Path() / "bin" : scratch.Path() / "share" / "kelvane";
    std::filesystem::create_directories(installed);
    EXPECT_EQ(opened[0].Text("address"), PageAddressIn(installed) + "?pf=w&sn=kelvane");
}

TEST_F(ProgramRunTest, InformationAddressNamesTheProgramAsStartedThroughALink)
{
    // The link's name is the one the user ran, whether started by its path or from its folder;
    // the page is the one beside the program the link leads to.
    if (OnWindows)
        GTEST_SKIP() << "a program started through a symbolic link is POSIX's";
    const std::filesystem::path link = scratch.Path() / "my-frame";
    std::filesystem::create_symlink(KELVANE_PROGRAM, link);
    const struct {
        const char* how;
        std::string program;
        std::filesystem::path workingFolder;
    } cases[] = {
        {"by its full path", link.string(), {}},
        {"by a path relative to the current folder", "./my-frame", scratch.Path()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        const ProgramResult result = Run(
            {.arguments = {}, .answers = "ok,yes", .workingFolder = c.workingFolder, .program = c.program});

        EXPECT_EQ(result.exitStatus, 0);
        const auto opened = result.trace.Events("open");
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0].Text("address"), PageAddressIn(BuildFolder) + "?pf=w&sn=my-frame");
    }
}

TEST_F(ProgramRunTest, AnEmptyArgumentIsNoArgument)
{
    const std::string source = pictures / "cat.jpg";
    SavePhotoJpeg(source, 800, 600);
    const std::vector<std::string> commandLines[] = {{"", source}, {"", "", source, ""}};
    for (const auto& arguments : commandLines) {
        SCOPED_TRACE(arguments.size());
        const ProgramResult result = Run({.arguments = arguments, .answers = "ok"});

        EXPECT_EQ(result.exitStatus, 0);
        const auto files = result.trace.Events("file");
        ASSERT_EQ(files.size(), 1u);
        EXPECT_EQ(files[0].Text("path"), pictures / "Tessaro(OS9) ～ cat.jpg");
        const auto boxes = result.trace.Events("box");
        ASSERT_EQ(boxes.size(), 1u) << "no drop prompt";
        EXPECT_EQ(boxes[0].Text("text"), CompletionAt600);
    }
}

// What a run that frames nothing must look like: one error box with `text` (a prefix when it
// ends in "#"), answered after `answerDelayMs`; no window ever shown, no file written, and the end
// with status 1 within a tick of the answer, without anyone clicking a window.
void ExpectOneErrorBoxThenTheEnd(const ProgramResult& result, const std::string& text, int answerDelayMs)
{
    EXPECT_EQ(result.exitStatus, 1);
    const Trace& trace = result.trace;
    const auto boxes = trace.Events("box");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text("kind"), "error");
    EXPECT_EQ(boxes[0].Text("caption"), "Kelvane");
    if (text.back() == '#') {
        EXPECT_EQ(boxes[0].Text("text").rfind(text, 0), 0u) << boxes[0].Text("text");
    } else {
        EXPECT_EQ(boxes[0].Text("text"), text);
    }
    EXPECT_GE(boxes[0].Time(), answerDelayMs);
    EXPECT_EQ(trace.Count("file"), 0u);
    EXPECT_EQ(trace.Count("beep"), 0u);
    for (const TraceEntry& window : trace.Events("window"))
        EXPECT_FALSE(window.Bool("visible"));
    ASSERT_EQ(trace.entries.back().Event(), "exit");
    EXPECT_EQ(trace.entries.back().Int("code"), 1);
    EXPECT_LE(trace.entries.back().Time(), boxes[0].Time() + 40) << "ends within a tick or two of the answer";
}

// Only Windows disregards a name's trailing spaces. Elsewhere a picture whose name ends in spaces
// is framed, and a name given with a space that the file's name does not have is not found.
TEST_F(ProgramRunTest, OutsideWindowsTrailingSpacesAreTakenAsGiven)
{
    if (OnWindows)
        GTEST_SKIP() << "Windows disregards trailing spaces: such a file cannot exist there";
    SavePhotoJpeg(pictures / "holiday.jpg  ", 800, 600);
    SavePhotoJpeg(pictures / "cat.jpg", 800, 600);

    const ProgramResult framed = Run({.arguments = {pictures / "holiday.jpg  "}, .answers = "ok"});
    EXPECT_EQ(framed.exitStatus, 0) << framed.errorOutput;
    ASSERT_EQ(framed.trace.Count("file"), 1u);
    EXPECT_EQ(framed.trace.Events("file")[0].Text("path"), pictures / "Tessaro(OS9) ～ holiday.jpg");

    const ProgramResult missing = Run({.arguments = {pictures / "cat.jpg "}, .answers = "ok"});
    ExpectOneErrorBoxThenTheEnd(missing, "ファイル " + pictures / "cat.jpg " + " が見つかりません.", 500);
}

TEST_F(ProgramRunTest, NameThatIsNoPictureEndsTheRunAfterOneBoxAndTouchesNothing)
{
    std::filesystem::create_directory(Utf8Path(pictures / "photo.jpg"));
    // JPEG pictures, but under names no format takes.
    SavePhotoJpeg(pictures / "holiday.tif", 80, 60);
    SavePhotoJpeg(pictures / "README", 80, 60);
    WriteBytes(pictures / "notes.png", {'n', 'o', 't', 'e', 's'}); // a name PNG takes, but text
    // The list is the build's table ("BMP (.bmp .dib)、JPEG (.jpg .jpeg .jpe .jfif)、PNG (.png)…").
    const std::string readable
        = " (Kelvane が扱えるのは " + kv::PictureFormatsWithExtensions() + " の画像です)";
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"holiday.tif",
            "ファイル " + pictures / "holiday.tif" + " は Kelvane が読める画像ではありません" + readable},
        {"README", "ファイル " + pictures / "README" + " は Kelvane が読める画像ではありません" + readable},
        {"notes.png",
            "ファイル " + pictures / "notes.png" + " は Kelvane が読める画像ではありません" + readable},
        {"photo.jpg",
            pictures / "photo.jpg" + " はフォルダーです (Kelvane が扱えるのは " + kv::PictureFormatNames()
                + " の画像ファイルです)"},
        {"missing.jpg", "ファイル " + pictures / "missing.jpg" + " が見つかりません."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A good output made earlier under the same name stays as it was.
        const std::string earlier
            = pictures / ("Tessaro(OS9) ～ " + kv::ExtractFileName(kv::ChangeFileExt(c.name, ".jpg")));
        WriteBytes(earlier, {1, 2, 3});

        const ProgramResult result
            = Run({.arguments = {pictures / c.name}, .answers = "ok", .answerDelayMs = 3000});

        ExpectOneErrorBoxThenTheEnd(result, c.text, 3000);
        EXPECT_EQ(ReadBytes(earlier), (std::vector<std::uint8_t> {1, 2, 3}));
        std::filesystem::remove(Utf8Path(earlier));
    }
}

TEST_F(ProgramRunTest, PictureThatCannotBeReadEndsTheRunAfterItsErrorBox)
{
    std::vector<std::uint8_t> bitmap;
    {
        SavePhotoBitmap(scratch / "good.bmp", 40, 30);
        bitmap = ReadBytes(scratch / "good.bmp");
    }
    SavePhotoJpeg(scratch / "good.jpg", 800, 600);
    const std::vector<std::uint8_t> jpeg = ReadBytes(scratch / "good.jpg");
    const std::string incomplete = kv::ErrorBoxText(kv::Texts::PictureIncomplete);
    std::vector<std::uint8_t> twoPlanes = bitmap;
    twoPlanes[26] = 2;
    std::vector<std::uint8_t> randomBytes(100);
    for (std::size_t i = 0; i < randomBytes.size(); ++i)
        randomBytes[i] = std::uint8_t(i * 73 + 19);
    const std::vector<std::uint8_t> png
        = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    const struct {
        const char* fault;
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::string text; // the error box's text; a prefix when it ends in "#"
    } cases[] = {
        {"random bytes named .jpg", "cat.jpg", randomBytes, "JPEG エラー #"},
        {"a PNG cut inside its header, named .jpg", "cat.jpg", png,
            "ファイル " + pictures / "cat.jpg" + " は PNG の画像として読めません."},
        // Empty files, and data that end inside the crop (an interrupted download), hold no
        // picture to frame: a good earlier output must not be replaced by an empty frame.
        {"an empty .jpg", "cat.jpg", {}, incomplete},
        {"an empty .bmp", "cat.bmp", {}, incomplete},
        {"a JPEG cut in half", "cat.jpg",
            std::vector<std::uint8_t>(jpeg.begin(), jpeg.begin() + jpeg.size() / 2), incomplete},
        {"planes field not 1", "cat.bmp", twoPlanes, "ビットマップイメージが不正です."},
        {"file ends inside the information header", "cat.bmp",
            std::vector<std::uint8_t>(bitmap.begin(), bitmap.begin() + 30),
            "ストリームからの読み込みエラー."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        const std::string source = pictures / c.name;
        WriteBytes(source, c.bytes);
        const std::string earlier = pictures / "Tessaro(OS9) ～ cat.jpg";
        WriteBytes(earlier, {1, 2, 3});

        // Answered after 3 s, long after a slide would have ended.
        const ProgramResult result = Run({.arguments = {source}, .answers = "ok,ok", .answerDelayMs = 3000});

        ExpectOneErrorBoxThenTheEnd(result, c.text, 3000);
        EXPECT_EQ(ReadBytes(source), c.bytes);
        EXPECT_EQ(ReadBytes(earlier), (std::vector<std::uint8_t> {1, 2, 3}));
    }
}

TEST_F(ProgramRunTest, PictureWithAShortSideBelow30KeepsA30PixelWindow)
{
    const struct {
        const char* name;
        int width, height;
    } cases[] = {{"wide.bmp", 40, 10}, {"dot.jpg", 1, 1}, {"narrow.bmp", 29, 200}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string source = pictures / c.name;
        if (std::string(c.name).ends_with(".jpg"))
            SavePhotoJpeg(source, c.width, c.height);
        else
            SavePhotoBitmap(source, c.width, c.height);

        const ProgramResult result = Run({.arguments = {source}, .answers = "ok"});

        EXPECT_EQ(result.exitStatus, 0);
        const auto boxes = result.trace.Events("box");
        ASSERT_EQ(boxes.size(), 1u) << "no error box, let alone one per tick";
        EXPECT_EQ(boxes[0].Text("text"), "17 x 1 のTessaro形式で保存しました。");
        const std::size_t file = result.trace.IndexOf("file");
        ASSERT_LT(file, result.trace.entries.size());
        const TraceEntry* saved = WindowBefore(result.trace, file);
        ASSERT_NE(saved, nullptr);
        EXPECT_EQ(saved->Int("client_width"), 30);
        EXPECT_EQ(saved->Int("client_height"), 30);
        const JpegMarkers markers = ReadJpegMarkers(ReadBytes(result.trace.entries[file].Text("path")));
        EXPECT_EQ(markers.width, 30);
        EXPECT_EQ(markers.height, 30);
    }
}

} // namespace

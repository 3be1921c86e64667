// Whole runs of the real TMainForm1 inside the test, on the headless backend: the client size,
// the picture's pixels in the content area and the frame's pixels around it, as the client area
// shows them when the run has ended.
#include "app/MainWindow1.h"
#include "platform/forms/TApplication.h"
#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TCanvas.h"
#include "platform/runtime/Texts.h"
#include "platform/services/HeadlessBackend.h"
#include "support/CommandLine.h"
#include "support/ExpectedFrame.h"
#include "support/Folders.h"
#include "support/ScopedEnvironment.h"
#include "support/TempFolder.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using kv::test::MakePhoto;
using kv::test::TempFolder;

// One run of the program in this process, from CreateForm to the close after the save. The
// form stays until the object goes, so the test can look at the client area the run ended with.
class InProcessRun {
public:
    InProcessRun(std::vector<std::string> arguments, const char* clock = "10:15")
    {
        m_environment.Set("KELVANE_CLOCK", clock).Unset("KELVANE_TRACE");
        kv::Application->UseBackend(std::make_unique<kv::HeadlessBackend>(kv::HeadlessOptions {}));
        kv::Application->SetTitle(kv::Texts::ApplicationTitle);
        kv::Application->SetShowMainForm(false);
        kv::test::SetCommandLine("/x/kelvane", arguments);
        kv::Application->CreateForm(MainForm1);
        kv::Application->Run();
    }
    ~InProcessRun() { kv::Application->Shutdown(); }

    TMainForm1& Form() { return *MainForm1; }
    kv::TColor Client(int x, int y) { return MainForm1->Canvas().Pixel(x, y); }
    bool ErrorShown() const { return kv::Application->ErrorShown(); }

private:
    kv::test::ScopedEnvironment m_environment;
};

// Every content pixel is the picture's pixel at the centred offset, or white where the picture
// does not reach. Reports the first few mismatches only.
void ExpectContentShows(InProcessRun& run, const kv::TBitmap& picture, int offsetX, int offsetY)
{
    const int width = run.Form().Image2->Width();
    const int height = run.Form().Image2->Height();
    int mismatches = 0;
    for (int y = 0; y < height && mismatches < 5; ++y) {
        for (int x = 0; x < width && mismatches < 5; ++x) {
            const int sourceX = x - offsetX;
            const int sourceY = y - offsetY;
            const bool inside
                = sourceX >= 0 && sourceY >= 0 && sourceX < picture.Width() && sourceY < picture.Height();
            const kv::TColor expected = inside ? picture.Pixel(sourceX, sourceY) : kv::clWhite;
            const kv::TColor actual = run.Client(6 + x, 22 + y);
            if (actual != expected) {
                ++mismatches;
                ADD_FAILURE() << "content pixel (" << x << ", " << y << ") is " << std::hex << actual
                              << ", expected " << expected;
            }
        }
    }
}

TEST(MainWindowRun, TypicalRunShowsTheCentredCropOfTheJpeg)
{
    TempFolder folder;
    const std::string source = folder / "cat.jpg";
    kv::test::SavePhotoJpeg(source, 800, 600);

    InProcessRun run({source});

    EXPECT_FALSE(run.ErrorShown());
    EXPECT_EQ(run.Form().ClientWidth(), 600);
    EXPECT_EQ(run.Form().ClientHeight(), 600);
    EXPECT_EQ(run.Form().Image2->Width(), 587);
    EXPECT_EQ(run.Form().Image2->Height(), 571);
    EXPECT_EQ(run.Form().Label1->Caption(), "cat.jpg ");
    // Entered from the right (minute 15), parked 20 pixels beyond the screen's edge, and stopped
    // at the first step at or left of the centre (209).
    EXPECT_EQ(run.Form().Left(), 1044 - 27 * 32);
    EXPECT_EQ(run.Form().Top(), 72);
    ExpectContentShows(run, *kv::test::DecodeJpegFile(source), -106, -14);
    EXPECT_TRUE(std::filesystem::exists(kv::test::Utf8Path(folder / "Tessaro(OS9) ～ cat.jpg")));
}

TEST(MainWindowRun, SquaresTheWindowAndDrawsTheCentredCrop)
{
    // Bitmap files give the exact source pixels; a JPEG is compared with its whole-picture decode,
    // so a crop that starts inside a block must decode the same pixels.
    const struct {
        const char* name;
        int width, height;
        int side;
        int offsetX, offsetY;
    } cases[] = {
        {"picture.bmp", 400, 300, 300, -56, -14},
        {"picture.bmp", 300, 400, 300, -6, -64},
        {"picture.bmp", 500, 500, 500, -6, -14},
        {"picture.bmp", 2000, 1500, 600, -706, -464},
        {"picture.jpg", 2000, 1500, 600, -706, -464},
        {"picture.jpg", 300, 400, 300, -6, -64},
        // Shorter side below 30: the client stays 30×30 and the content area 17×1.
        {"picture.bmp", 40, 10, 30, -11, -4},
        {"picture.bmp", 1, 1, 30, 8, 0},
        {"picture.jpg", 1, 1, 30, 8, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " " << c.width << "x" << c.height);
        TempFolder folder;
        const std::string source = folder / c.name;
        std::unique_ptr<kv::TBitmap> picture;
        if (std::string(c.name).ends_with(".jpg")) {
            kv::test::SavePhotoJpeg(source, c.width, c.height);
            picture = kv::test::DecodeJpegFile(source);
        } else {
            picture = MakePhoto(c.width, c.height);
            picture->SaveToFile(source);
        }

        InProcessRun run({source});

        EXPECT_FALSE(run.ErrorShown());
        EXPECT_EQ(run.Form().ClientWidth(), c.side);
        EXPECT_EQ(run.Form().ClientHeight(), c.side);
        EXPECT_EQ(run.Form().Image2->Width(), c.side - 13);
        EXPECT_EQ(run.Form().Image2->Height(), c.side - 29);
        ExpectContentShows(run, *picture, c.offsetX, c.offsetY);
    }
}

TEST(MainWindowRun, NameThatIsNoPictureEndsTheRunWithNothingShownOrDrawn)
{
    const char* names[] = {"missing.jpg", "cat.tif", "README"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        TempFolder folder;
        if (std::string(name) != "missing.jpg")
            kv::test::SavePhotoJpeg(folder / name, 800, 600);

        InProcessRun run({folder / name});

        EXPECT_TRUE(run.ErrorShown());
        EXPECT_FALSE(run.Form().Visible());
        EXPECT_EQ(run.Form().Label1->Caption(), "Caption");
        EXPECT_EQ(run.Form().Image2->Picture().Graphic(), nullptr) << "nothing was composed";
        EXPECT_EQ(kv::test::FolderNames(folder.Path()).size(), std::string(name) == "missing.jpg" ? 0u : 1u);
    }
}

TEST(MainWindowRun, FrameAroundTheContentIsTheArtworkLaidOut)
{
    const struct {
        int pictureWidth, pictureHeight;
        int side;
    } cases[] = {{800, 600, 600}, {400, 300, 300}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.side);
        TempFolder folder;
        const std::string source = folder / "cat.bmp";
        kv::test::SavePhotoBitmap(source, c.pictureWidth, c.pictureHeight);

        InProcessRun run({source});
        ASSERT_EQ(run.Form().ClientWidth(), c.side);

        const auto expected = kv::test::ExpectedFrame(c.side, c.side);
        const kv::TRect content = kv::TRect::FromSize(6, 22, c.side - 13, c.side - 29);
        const kv::TRect title = kv::TRect::FromSize(44, 5, c.side - 104, 12);
        auto inside = [](const kv::TRect& r, int x, int y) {
            return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
        };
        int mismatches = 0;
        int titleInk = 0;
        for (int y = 0; y < c.side && mismatches < 5; ++y) {
            for (int x = 0; x < c.side && mismatches < 5; ++x) {
                if (inside(content, x, y))
                    continue;
                const kv::TColor actual = run.Client(x, y);
                // The title is black glyphs over the title bar and nothing else.
                const bool titleGlyph = inside(title, x, y) && actual == kv::clBlack;
                titleInk += titleGlyph;
                if (actual != expected->Pixel(x, y) && !titleGlyph) {
                    ++mismatches;
                    ADD_FAILURE() << "frame pixel (" << x << ", " << y << ") is " << std::hex << actual
                                  << ", expected " << expected->Pixel(x, y);
                }
            }
        }
        EXPECT_GT(titleInk, 20) << "the title cat.bmp is drawn";
    }
}

} // namespace

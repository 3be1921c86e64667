// Every accepted name and every format through the whole program: a file is framed as what its
// content is, whatever its name says, exactly as its twin (the same pixels as a plain bitmap or
// JPEG under its usual name) is framed: the same windows, and the same saved pixels outside the
// title, which shows each file's own name.
#include "support/ProgramRun.h"
#include "support/TempFolder.h"
#include "support/TestPictures.h"
#include "support/TraceReader.h"
#include "support/Utf8Path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace kv::test;
namespace fs = std::filesystem;

// Rows of the saved picture from here down lie below the title bar (22 rows) and below the JPEG
// blocks and chroma rows that share pixels with it: they depend on the content area alone.
constexpr int BelowTheTitle = 40;

std::vector<std::string> WindowSizes(const Trace& trace)
{
    std::vector<std::string> sizes;
    for (const TraceEntry& window : trace.Events("window"))
        sizes.push_back(std::to_string(window.Int("left")) + "," + std::to_string(window.Int("top")) + " "
            + std::to_string(window.Int("client_width")) + "x" + std::to_string(window.Int("client_height")));
    return sizes;
}

struct Framed {
    ProgramResult run;
    std::unique_ptr<kv::TBitmap> saved;
};

// Runs the program on `bytes` saved as `name` in `folder`, and reads back what it saved.
Framed Frame(const TempFolder& folder, const std::string& name, const std::vector<std::uint8_t>& bytes)
{
    TempFolder scratch;
    WriteBytes(folder / name, bytes);
    Framed framed {RunProgram({.arguments = {folder / name}, .answers = "ok"}, scratch.Path()), {}};
    const std::string output = folder / ("Tessaro(OS9) ～ " + Utf8Text(Utf8Path(name).stem()) + ".jpg");
    if (fs::exists(Utf8Path(output)))
        framed.saved = DecodeJpegFile(output);
    return framed;
}

void ExpectFramedAlike(const Framed& framed, const Framed& twin)
{
    ASSERT_EQ(twin.run.exitStatus, 0);
    EXPECT_EQ(framed.run.exitStatus, 0);
    EXPECT_EQ(WindowSizes(framed.run.trace), WindowSizes(twin.run.trace));
    const auto boxes = framed.run.trace.Events("box");
    const auto twinBoxes = twin.run.trace.Events("box");
    ASSERT_EQ(boxes.size(), 1u);
    ASSERT_EQ(twinBoxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text("text"), twinBoxes[0].Text("text"));
    ASSERT_TRUE(framed.saved && twin.saved);
    ASSERT_EQ(framed.saved->Width(), twin.saved->Width());
    ASSERT_EQ(framed.saved->Height(), twin.saved->Height());
    int differing = 0;
    for (int y = BelowTheTitle; y < twin.saved->Height(); ++y)
        for (int x = 0; x < twin.saved->Width(); ++x)
            differing += framed.saved->Pixel(x, y) != twin.saved->Pixel(x, y);
    EXPECT_EQ(differing, 0) << "pixels below the title differ from the twin's";
}

TEST(PictureFormats, ContentPicksTheReaderForEveryAcceptedName)
{
    TempFolder made;
    SavePhotoBitmap(made / "photo.bmp", 70, 50);
    SavePhotoJpeg(made / "photo.jpg", 70, 50);
    const std::vector<std::uint8_t> bitmap = ReadBytes(made / "photo.bmp");
    const std::vector<std::uint8_t> jpeg = ReadBytes(made / "photo.jpg");
    const struct {
        const char* what;
        const char* name;
        const std::vector<std::uint8_t>& bytes;
        const char* twinName; // the same bytes under their usual name
    } cases[] = {
        {"a bitmap named .jpg", "cat.jpg", bitmap, "cat.bmp"},
        {"a bitmap named .JPEG", "cat.JPEG", bitmap, "cat.bmp"},
        {"a bitmap named .dib", "cat.dib", bitmap, "cat.bmp"},
        {"a JPEG named .bmp", "cat.bmp", jpeg, "cat.jpg"},
        {"a JPEG named .jfif", "cat.jfif", jpeg, "cat.jpg"},
        {"a JPEG named .JPE", "cat.JPE", jpeg, "cat.jpg"},
        {"a JPEG named .Dib", "cat.Dib", jpeg, "cat.jpg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder, twinFolder;
        const Framed framed = Frame(folder, c.name, c.bytes);
        const Framed twin = Frame(twinFolder, c.twinName, c.bytes);
        ExpectFramedAlike(framed, twin);
    }
}

} // namespace

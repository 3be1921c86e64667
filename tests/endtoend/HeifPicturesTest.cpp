// HEIC and AVIF through the whole program: each form is framed exactly as its bitmap twin (the
// pixels heif-convert decodes, rounded and composited as the pipeline does; see
// tests/data/heif/make-variants.py), the nclx colours are converted, and broken or hostile files
// get one error box. Builds that carry no HEIF reader claim no HEIF name and skip these.
#include "support/ProgramRun.h"
#include "support/TempFolder.h"
#include "support/TestPictures.h"
#include "support/TraceReader.h"
#include "support/Utf8Path.h"

#include "platform/runtime/ErrorText.h"
#include "platform/runtime/Texts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace kv::test;
namespace fs = std::filesystem;

const fs::path Heif = fs::path(KELVANE_TEST_DATA) / "heif";

// Rows from here down lie below the title bar and the JPEG blocks that share pixels with it.
constexpr int BelowTheTitle = 40;

struct Framed {
    ProgramResult run;
    std::unique_ptr<kv::TBitmap> saved;
    std::string output;
};

Framed Frame(const TempFolder& folder, const std::string& name, const std::vector<std::uint8_t>& bytes)
{
    TempFolder scratch;
    WriteBytes(folder / name, bytes);
    Framed framed {RunProgram({.arguments = {folder / name}, .answers = "ok"}, scratch.Path()), {}, {}};
    framed.output = folder / ("Tessaro(OS9) ～ " + Utf8Text(Utf8Path(name).stem()) + ".jpg");
    if (fs::exists(Utf8Path(framed.output)))
        framed.saved = DecodeJpegFile(framed.output);
    return framed;
}

Framed FrameFile(const fs::path& file, const std::string& name)
{
    TempFolder folder;
    return Frame(folder, name, ReadBytes(file));
}

// The number of channel values below the title that differ, and the largest difference.
struct PixelDifference {
    int differing = 0;
    int largest = 0;
    double mean = 0;
};

PixelDifference Compare(const kv::TBitmap& a, const kv::TBitmap& b)
{
    PixelDifference difference;
    long long sum = 0, count = 0;
    for (int y = BelowTheTitle; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            for (int shift : {16, 8, 0}) {
                const int d
                    = std::abs(int((a.Pixel(x, y) >> shift) & 0xFF) - int((b.Pixel(x, y) >> shift) & 0xFF));
                difference.differing += d != 0;
                difference.largest = std::max(difference.largest, d);
                sum += d;
                ++count;
            }
    difference.mean = double(sum) / double(count);
    return difference;
}

void ExpectSameFrame(const Framed& framed, const Framed& twin)
{
    ASSERT_EQ(twin.run.exitStatus, 0);
    EXPECT_EQ(framed.run.exitStatus, 0);
    ASSERT_EQ(framed.run.trace.Events("window").size(), twin.run.trace.Events("window").size());
    for (std::size_t i = 0; i < twin.run.trace.Events("window").size(); ++i) {
        const TraceEntry window = framed.run.trace.Events("window")[i];
        const TraceEntry twinWindow = twin.run.trace.Events("window")[i];
        EXPECT_EQ(window.Int("client_width"), twinWindow.Int("client_width"));
        EXPECT_EQ(window.Int("client_height"), twinWindow.Int("client_height"));
    }
    ASSERT_TRUE(framed.saved && twin.saved);
    ASSERT_EQ(framed.saved->Width(), twin.saved->Width());
    ASSERT_EQ(framed.saved->Height(), twin.saved->Height());
    EXPECT_EQ(Compare(*framed.saved, *twin.saved).differing, 0) << "pixels below the title differ";
}

TEST(HeifPictures, EveryFormIsFramedAsItsBitmapTwin)
{
    const struct {
        const char* file;
        const char* name; // as the user named it
        const char* twin;
    } cases[] = {
        {"rgb8.heic", "photo.heic", "rgb8.bmp"},
        {"rgb8.heic", "photo.HEIF", "rgb8.bmp"}, // content picks the reader, whatever the name
        {"rgb8.heic", "photo.avif", "rgb8.bmp"},
        {"alpha8.heic", "photo.heic", "alpha8.bmp"}, // auxiliary alpha over white
        {"deep10.heic", "photo.heic", "deep10.bmp"}, // 10-bit samples rounded to 8
        {"rgb8.avif", "photo.avif", "rgb8-avif.bmp"}, {"alpha8.avif", "photo.avif", "alpha8-avif.bmp"},
        {"deep10.avif", "photo.avif", "deep10-avif.bmp"}, // 10-bit 4:2:2
        {"deep12.avif", "photo.avif", "deep12-avif.bmp"},
        {"sequence.avif", "photo.avif", "rgb8-avif.bmp"}, // brands avis, msf1 only: its primary image
        {"irot-1.heic", "photo.heic", "irot-1.bmp"}, // a quarter turn anticlockwise
        {"imir-0.heic", "photo.heic", "imir-0.bmp"}, // mirrored left to right
        {"irot-3-imir-1.heic", "photo.heic", "irot-3-imir-1.bmp"}, // turned, then mirrored
        {"exif-6.heic", "photo.heic", "rgb8.bmp"}, // an EXIF orientation without irot: not turned
        {"grid.heic", "photo.heic", "grid.bmp"}, // 2 × 2 tiles, cropped to the picture
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " as " + c.name);
        const Framed framed = FrameFile(Heif / c.file, c.name);
        const Framed twin = FrameFile(Heif / c.twin, "photo.bmp");
        ExpectSameFrame(framed, twin);
        const auto boxes = framed.run.trace.Events("box");
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].Text("text"), twin.run.trace.Events("box")[0].Text("text"));
    }
}

// nclx Display P3 (primaries 12, sRGB's curve) is converted as a Display P3 profile is: close to
// the twin Pillow's ImageCms converted, far from the same pixels taken as sRGB.
TEST(HeifPictures, NclxColoursAreConvertedToSrgb)
{
    const Framed framed = FrameFile(Heif / "nclx-p3.heic", "photo.heic");
    const Framed converted = FrameFile(Heif / "nclx-p3-srgb.bmp", "photo.bmp");
    const Framed untagged = FrameFile(Heif / "nclx-p3-untagged.bmp", "photo.bmp");
    ASSERT_TRUE(framed.saved && converted.saved && untagged.saved);
    const PixelDifference near = Compare(*framed.saved, *converted.saved);
    EXPECT_LT(near.mean, 1.0);
    EXPECT_LE(near.largest, 6);
    EXPECT_GT(Compare(*framed.saved, *untagged.saved).mean, 3.0);
}

TEST(HeifPictures, BrokenAndHostileFilesGetOneErrorBoxAndNothingIsSaved)
{
    const std::vector<std::uint8_t> good = ReadBytes(Heif / "rgb8.heic");
    const std::string incomplete = kv::ErrorBoxText(kv::Texts::PictureIncomplete);
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
        bool headersGood; // the box says the data end or are damaged, not that the file is no HEIF
    } cases[] = {
        {"cut in its coded picture", ReadBytes(Heif / "truncated.heic"), false},
        {"cut inside its ftyp box", std::vector<std::uint8_t>(good.begin(), good.begin() + 20), false},
        // 10000 cells of one tile item: libheif's decode budget ends it after 2000 decodes.
        {"a 100 × 100 grid of one tile", ReadBytes(Heif / "huge-grid.heic"), true},
        {"a grid of 2500 tile items", ReadBytes(Heif / "many-tiles.heic"), false},
        {"30000 × 30000 declared over a few bytes", ReadBytes(Heif / "huge-size.heic"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const Framed framed = Frame(folder, "picture.heic", c.bytes);
        EXPECT_EQ(framed.run.exitStatus, 1);
        const auto boxes = framed.run.trace.Events("box");
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].Text("text"),
            c.headersGood ? incomplete
                          : "ファイル " + folder / "picture.heic" + " は HEIF の画像として読めません.");
        EXPECT_EQ(framed.run.trace.Count("file"), 0u);
        EXPECT_FALSE(fs::exists(Utf8Path(framed.output)));
    }
}

} // namespace

// Every accepted name and every format through the whole program: a file is framed as what its
// content is, whatever its name says, exactly as its twin (the same pixels as a plain bitmap or
// JPEG under its usual name) is framed: the same windows, and the same saved pixels outside the
// title, which shows each file's own name.
#include "support/ProgramRun.h"
#include "support/TempFolder.h"
#include "support/TestPictures.h"
#include "support/TraceReader.h"
#include "support/Utf8Path.h"

#include "platform/runtime/ErrorText.h"
#include "platform/runtime/Texts.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// tests/data/png/make-variants.py writes these and their twins (NAME.bmp) with Pillow.
TEST(PictureFormats, EveryFormOfPngIsFramedAsItsBitmapTwin)
{
    const fs::path variants = fs::path(KELVANE_TEST_DATA) / "png";
    const char* const cases[] = {
        "rgb8", "rgba8", // alpha over white
        "grey8", "grey-alpha8", "grey1", "palette8", "palette-trns", "rgb-trns", // expanded, tRNS
        "rgb16", "rgba16", // 16-bit samples rounded
        "interlaced-rgba8", // Adam7
        "exif-6", // eXIf: shown a quarter turn clockwise
        "animated", // APNG: the default image
    };
    for (const char* name : cases) {
        SCOPED_TRACE(name);
        TempFolder folder, twinFolder;
        const Framed framed
            = Frame(folder, "picture.png", ReadBytes(variants / (std::string(name) + ".png")));
        const Framed twin
            = Frame(twinFolder, "picture.bmp", ReadBytes(variants / (std::string(name) + ".bmp")));
        ExpectFramedAlike(framed, twin);
    }
}

// tests/data/webp/make-variants.py and tests/data/gif/make-variants.py write these and their
// twins with Pillow: a bitmap, or a PNG where a bitmap would be large (a picture larger than the
// crop) or could not carry the same colour profile.
TEST(PictureFormats, EveryFormOfWebpAndGifIsFramedAsItsTwin)
{
    const fs::path data = fs::path(KELVANE_TEST_DATA);
    const struct {
        const char* folder;
        const char* name;
        const char* twinExtension;
    } cases[] = {
        {"webp", "lossy", ".bmp"}, {"webp", "lossless", ".bmp"},
        {"webp", "lossy-alpha", ".bmp"}, // alpha over white
        {"webp", "lossless-alpha", ".bmp"}, {"webp", "animated", ".bmp"}, // the first frame
        {"webp", "exif-6", ".bmp"}, // the EXIF chunk: shown a quarter turn clockwise
        {"webp", "icc-p3", ".png"}, // ICCP: converted as the same profile in iCCP is
        // 643 × 611: the crop's window starts at odd coordinates, inside the picture
        {"webp", "large", ".png"}, {"gif", "plain", ".bmp"}, {"gif", "interlaced", ".bmp"},
        {"gif", "transparent", ".bmp"}, // the transparent colour over white
        {"gif", "animated", ".bmp"}, // the first frame
        {"gif", "placed", ".bmp"}, // a smaller first image; the screen around it white
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + "/" + c.name);
        TempFolder folder, twinFolder;
        const fs::path picture = data / c.folder / (std::string(c.name) + "." + c.folder);
        const fs::path twinPicture = data / c.folder / (std::string(c.name) + c.twinExtension);
        const Framed framed = Frame(folder, std::string("picture.") + c.folder, ReadBytes(picture));
        const Framed twin
            = Frame(twinFolder, std::string("picture") + c.twinExtension, ReadBytes(twinPicture));
        ExpectFramedAlike(framed, twin);
    }
}

TEST(PictureFormats, WebpAndGifDataThatEndBelowTheCropChangeNothing)
{
    // 120 × 1000: the frame shows rows 214 to 785, above the last sixth of the data.
    for (const char* name : {"webp/tall.webp", "gif/tall.gif"}) {
        SCOPED_TRACE(name);
        const std::vector<std::uint8_t> whole = ReadBytes(fs::path(KELVANE_TEST_DATA) / name);
        const std::string fileName = std::string("picture") + fs::path(name).extension().string();
        TempFolder folder, twinFolder;
        const Framed framed = Frame(folder, fileName,
            std::vector<std::uint8_t>(whole.begin(), whole.begin() + std::ptrdiff_t(whole.size() * 5 / 6)));
        const Framed twin = Frame(twinFolder, fileName, whole);
        ExpectFramedAlike(framed, twin);
    }
}

std::uint32_t Crc(const std::vector<std::uint8_t>& bytes, std::size_t from, std::size_t to)
{
    std::uint32_t crc = 0xFFFFFFFF;
    for (std::size_t i = from; i < to; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    return ~crc;
}

void PutBigEndian(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + std::size_t(i)] = std::uint8_t(value >> (24 - 8 * i));
}

// A PNG declaring `width` × `height` 8-bit RGB pixels whose image data is a zlib stream that
// holds nothing and does not end.
std::vector<std::uint8_t> PngDeclaring(std::uint32_t width, std::uint32_t height)
{
    std::vector<std::uint8_t> png
        = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    png.resize(png.size() + 13 + 4);
    PutBigEndian(png, 16, width);
    PutBigEndian(png, 20, height);
    png[24] = 8; // bits
    png[25] = 2; // RGB
    PutBigEndian(png, 29, Crc(png, 12, 29));
    // IDAT: a zlib header and one empty stored block that does not end the stream.
    const std::vector<std::uint8_t> idat
        = {0, 0, 0, 7, 'I', 'D', 'A', 'T', 0x78, 0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF};
    png.insert(png.end(), idat.begin(), idat.end());
    png.resize(png.size() + 4);
    PutBigEndian(png, png.size() - 4, Crc(png, png.size() - 4 - 11, png.size() - 4));
    return png;
}

// A `width` × `height` 8-bit grey PNG of a ramp, its rows in stored (uncompressed) deflate blocks
// of one row each: the row a cut ends in is known from its length.
std::vector<std::uint8_t> StoredGreyPng(std::uint32_t width, std::uint32_t height)
{
    std::vector<std::uint8_t> png = PngDeclaring(width, height);
    png.resize(33); // signature and IHDR
    png[25] = 0; // grey
    PutBigEndian(png, 29, Crc(png, 12, 29));
    std::vector<std::uint8_t> idat = {0, 0, 0, 0, 'I', 'D', 'A', 'T', 0x78, 0x01};
    std::uint32_t a = 1, b = 0; // Adler-32
    const std::uint32_t rowBytes = width + 1;
    for (std::uint32_t y = 0; y < height; ++y) {
        idat.push_back(y + 1 == height ? 1 : 0);
        idat.insert(idat.end(),
            {std::uint8_t(rowBytes), std::uint8_t(rowBytes >> 8), std::uint8_t(~rowBytes),
                std::uint8_t(~rowBytes >> 8)});
        for (std::uint32_t x = 0; x < rowBytes; ++x) {
            const std::uint8_t v = x == 0 ? 0 : std::uint8_t(x * 3 + y * 5);
            idat.push_back(v);
            a = (a + v) % 65521;
            b = (b + a) % 65521;
        }
    }
    idat.resize(idat.size() + 4);
    PutBigEndian(idat, idat.size() - 4, b << 16 | a);
    PutBigEndian(idat, 0, std::uint32_t(idat.size() - 8));
    idat.resize(idat.size() + 4);
    PutBigEndian(idat, idat.size() - 4, Crc(idat, 4, idat.size() - 4));
    png.insert(png.end(), idat.begin(), idat.end());
    const std::vector<std::uint8_t> end = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    png.insert(png.end(), end.begin(), end.end());
    return png;
}

TEST(PictureFormats, PngDataThatEndBelowTheCropChangeNothing)
{
    // 200 × 1600: the frame shows a middle band of rows, far above the last tenth.
    const std::vector<std::uint8_t> whole = StoredGreyPng(200, 1600);
    TempFolder folder, twinFolder;
    const Framed framed = Frame(folder, "picture.png",
        std::vector<std::uint8_t>(whole.begin(), whole.begin() + std::ptrdiff_t(whole.size() * 9 / 10)));
    const Framed twin = Frame(twinFolder, "picture.png", whole);
    ExpectFramedAlike(framed, twin);
}

// The PNG `png` (its one IDAT chunk right after IHDR, as make-variants.py writes it) with that
// chunk split into chunks of `size` bytes, as most encoders write them.
std::vector<std::uint8_t> WithImageDataSplit(const std::vector<std::uint8_t>& png, std::size_t size)
{
    const std::size_t idat = 33; // signature 8, IHDR 25
    const std::size_t length = std::size_t(png[idat]) << 24 | std::size_t(png[idat + 1]) << 16
        | std::size_t(png[idat + 2]) << 8 | png[idat + 3];
    std::vector<std::uint8_t> split(png.begin(), png.begin() + idat);
    for (std::size_t at = 0; at < length; at += size) {
        const std::size_t piece = std::min(size, length - at);
        const std::size_t start = split.size();
        split.resize(start + 8);
        PutBigEndian(split, start, std::uint32_t(piece));
        std::copy_n("IDAT", 4, split.begin() + std::ptrdiff_t(start + 4));
        split.insert(split.end(), png.begin() + std::ptrdiff_t(idat + 8 + at),
            png.begin() + std::ptrdiff_t(idat + 8 + at + piece));
        split.resize(split.size() + 4);
        PutBigEndian(split, split.size() - 4, Crc(split, start + 4, split.size() - 4));
    }
    split.insert(split.end(), png.begin() + std::ptrdiff_t(idat + 12 + length), png.end());
    return split;
}

TEST(PictureFormats, BrokenAndHostilePngGetsOneErrorBoxAndNothingIsSaved)
{
    const std::vector<std::uint8_t> good = ReadBytes(fs::path(KELVANE_TEST_DATA) / "png/rgba16.png");
    // A byte changed in the second of the image data's chunks: its CRC is checked on the way to
    // the third, long before the crop's rows.
    std::vector<std::uint8_t> badCrc = WithImageDataSplit(good, 1024);
    badCrc[33 + 12 + 1024 + 8 + 100] ^= 0x55;
    const std::string incomplete = kv::ErrorBoxText(kv::Texts::PictureIncomplete);
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
        bool headersGood; // the box says the data end or are damaged, not that the file is no PNG
    } cases[] = {
        {"cut in the middle of its image data",
            std::vector<std::uint8_t>(good.begin(), good.begin() + std::ptrdiff_t(good.size() / 2)), true},
        {"a bad CRC in its image data", badCrc, true},
        {"100000 × 100000 declared over a few bytes", PngDeclaring(100000, 100000), false},
        {"2^27 + 1 pixels declared", PngDeclaring(134217729, 1), false},
        // Under the pixel limit: rows are read until the data run out, far above the crop.
        {"60000 × 2000 declared over a few bytes", PngDeclaring(60000, 2000), true},
        {"cut inside its header", std::vector<std::uint8_t>(good.begin(), good.begin() + 20), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder, scratch;
        WriteBytes(folder / "picture.png", c.bytes);
        const ProgramResult result
            = RunProgram({.arguments = {folder / "picture.png"}, .answers = "ok"}, scratch.Path());
        EXPECT_EQ(result.exitStatus, 1);
        const auto boxes = result.trace.Events("box");
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].Text("text"),
            c.headersGood ? incomplete
                          : "ファイル " + folder / "picture.png" + " は PNG の画像として読めません.");
        EXPECT_EQ(result.trace.Count("file"), 0u);
        EXPECT_FALSE(fs::exists(Utf8Path(folder / "Tessaro(OS9) ～ picture.jpg")));
    }
}

void PutLittleEndian(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value, int count)
{
    for (int i = 0; i < count; ++i)
        bytes[at + std::size_t(i)] = std::uint8_t(value >> (8 * i));
}

// A lossless WebP declaring `width` × `height` (each 1–16384) whose bitstream then ends; in a
// VP8X container when `extended`.
std::vector<std::uint8_t> WebpDeclaring(std::uint32_t width, std::uint32_t height, bool extended)
{
    std::vector<std::uint8_t> vp8l = {'V', 'P', '8', 'L', 5, 0, 0, 0, 0x2F, 0, 0, 0, 0, 0};
    const std::uint32_t bits = (width - 1) | (height - 1) << 14;
    PutLittleEndian(vp8l, 9, bits, 4);
    std::vector<std::uint8_t> webp = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P'};
    if (extended) {
        std::vector<std::uint8_t> vp8x = {'V', 'P', '8', 'X', 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        PutLittleEndian(vp8x, 12, width - 1, 3);
        PutLittleEndian(vp8x, 15, height - 1, 3);
        webp.insert(webp.end(), vp8x.begin(), vp8x.end());
    }
    webp.insert(webp.end(), vp8l.begin(), vp8l.end());
    PutLittleEndian(webp, 4, std::uint32_t(webp.size() - 8), 4);
    return webp;
}

// A GIF of a `screenWidth` × `screenHeight` screen with a global table of two colours and one
// `width` × `height` image whose data end after the minimum code size.
std::vector<std::uint8_t> GifDeclaring(
    std::uint16_t screenWidth, std::uint16_t screenHeight, std::uint16_t width, std::uint16_t height)
{
    std::vector<std::uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0x80, 0, 0, 0, 0, 0, 255, 255,
        255, 0x2C, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2};
    PutLittleEndian(gif, 6, screenWidth, 2);
    PutLittleEndian(gif, 8, screenHeight, 2);
    PutLittleEndian(gif, 24, width, 2);
    PutLittleEndian(gif, 26, height, 2);
    return gif;
}

std::vector<std::uint8_t> Cut(const std::vector<std::uint8_t>& bytes, std::size_t size)
{
    return {bytes.begin(), bytes.begin() + std::ptrdiff_t(std::min(size, bytes.size()))};
}

TEST(PictureFormats, BrokenAndHostileWebpAndGifGetOneErrorBoxAndNothingIsSaved)
{
    const fs::path data = fs::path(KELVANE_TEST_DATA);
    const std::vector<std::uint8_t> lossy = ReadBytes(data / "webp/lossy.webp");
    const std::vector<std::uint8_t> lossless = ReadBytes(data / "webp/lossless-alpha.webp");
    const std::vector<std::uint8_t> gif = ReadBytes(data / "gif/plain.gif");
    const std::vector<std::uint8_t> interlaced = ReadBytes(data / "gif/interlaced.gif");
    const std::vector<std::uint8_t> noImage = {'G', 'I', 'F', '8', '9', 'a', 10, 0, 10, 0, 0, 0, 0, 0x3B};
    const struct {
        const char* what;
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* format; // the reader's box names the format; null: the data end or are damaged
    } cases[] = {
        {"a lossy WebP cut in its bitstream", "picture.webp", Cut(lossy, lossy.size() / 2), nullptr},
        {"a lossless WebP cut in its bitstream", "picture.webp", Cut(lossless, lossless.size() / 2), nullptr},
        {"a WebP cut inside its header", "picture.webp", Cut(lossy, 20), "WebP"},
        {"16383 × 16383 declared by VP8X over a few bytes", "picture.webp", WebpDeclaring(16383, 16383, true),
            "WebP"},
        {"16383 × 16383 declared by VP8L over a few bytes", "picture.webp",
            WebpDeclaring(16383, 16383, false), "WebP"},
        // Under the pixel limit: decoding stops where the data do.
        {"10000 × 10000 declared over a few bytes", "picture.webp", WebpDeclaring(10000, 10000, false),
            nullptr},
        {"a GIF cut in its image data", "picture.gif", Cut(gif, gif.size() / 2), nullptr},
        {"an interlaced GIF cut in its last pass", "picture.gif", Cut(interlaced, interlaced.size() * 3 / 4),
            nullptr},
        {"a GIF cut inside its screen", "picture.gif", Cut(gif, 9), "GIF"},
        {"a GIF without an image", "picture.gif", noImage, "GIF"},
        {"a 65535 × 65535 screen declared over a few bytes", "picture.gif", GifDeclaring(65535, 65535, 1, 1),
            "GIF"},
        {"a 65535 × 65535 image declared over a few bytes", "picture.gif", GifDeclaring(10, 10, 65535, 65535),
            "GIF"},
        {"10000 × 10000 declared over a few bytes", "picture.gif", GifDeclaring(10000, 10000, 10000, 10000),
            nullptr},
        // A screen of no size is the image's extent: here none either.
        {"a 0 × 0 screen and image", "picture.gif", GifDeclaring(0, 0, 0, 0), "GIF"},
    };
    const std::string incomplete = kv::ErrorBoxText(kv::Texts::PictureIncomplete);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder, scratch;
        WriteBytes(folder / c.name, c.bytes);
        const ProgramResult result
            = RunProgram({.arguments = {folder / c.name}, .answers = "ok"}, scratch.Path());
        EXPECT_EQ(result.exitStatus, 1);
        const auto boxes = result.trace.Events("box");
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].Text("text"),
            c.format ? "ファイル " + folder / c.name + " は " + c.format + " の画像として読めません."
                     : incomplete);
        EXPECT_EQ(result.trace.Count("file"), 0u);
        EXPECT_FALSE(fs::exists(Utf8Path(folder / "Tessaro(OS9) ～ picture.jpg")));
    }
}

} // namespace

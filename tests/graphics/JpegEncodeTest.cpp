// TJPEGImage writing: the encoded bytes equal libjpeg-turbo's cjpeg with the same settings, and
// SaveToFile replaces the target whole or not at all.
#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TCanvas.h"
#include "platform/graphics/TJPEGImage.h"
#include "platform/runtime/Exception.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/Texts.h"
#include "support/WrittenFiles.h"

#include "graphics/JpegTestTools.h"
#include "support/Utf8Path.h"

#include <jerror.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace kv {
namespace {

using namespace kv::test;

// Writes each pixel as a pure function of its coordinates. Two bitmaps of one size therefore hold
// the same picture, and a test can check a pixel later by calling PatternPixel again instead of
// keeping a copy.
void FillWithPattern(TBitmap& bitmap)
{
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            bitmap.ScanLine(y)[x] = PatternPixel(x, y);
}

// Builds a binary PPM in memory: a text header, then three bytes per pixel in red, green, blue
// order, top row first, with no padding between rows. A 61×47 bitmap gives the 13-byte header
// "P6\n61 47\n255\n" and 61·47·3 = 8601 bytes of samples.
std::vector<std::uint8_t> PpmOf(const TBitmap& bitmap)
{
    const std::string header
        = "P6\n" + std::to_string(bitmap.Width()) + " " + std::to_string(bitmap.Height()) + "\n255\n";
    std::vector<std::uint8_t> bytes(header.begin(), header.end());
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            bytes.insert(bytes.end(),
                {std::uint8_t(RedOf(bitmap.Pixel(x, y))), std::uint8_t(GreenOf(bitmap.Pixel(x, y))),
                    std::uint8_t(BlueOf(bitmap.Pixel(x, y)))});
    return bytes;
}

// Lists bare names, files and subfolders alike, without descending into subfolders.
// directory_iterator promises no order, so the names are sorted to be comparable with a fixed
// list.
std::vector<std::string> FolderEntries(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(Utf8Text(entry.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
}

TEST(JpegEncode, BytesEqualCjpegAtQuality80BaselineFloatDct)
{
    if (!ProgramAvailable("cjpeg"))
        GTEST_SKIP() << "cjpeg (libjpeg-turbo-progs) is not installed";
    TempFolder folder;
    // Sizes off the 16-pixel MCU grid pad their last MCU; 600×600 is the program's own output.
    const struct {
        int width, height;
    } sizes[] = {{1, 1}, {61, 47}, {600, 600}};
    // 61×47 takes 4×3 MCUs of 16 pixels, or 64×48, so 3 columns and 1 row are padding. 600 is
    // 37·16 + 8, so that size ends in a half-filled MCU too.
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + "×" + std::to_string(size.height));
        TBitmap bitmap(size.width, size.height);
        FillWithPattern(bitmap);
        WriteBytes(folder / "in.ppm", PpmOf(bitmap));
        // A failed cjpeg run has to end the test here: out.jpg would be absent, or left from the
        // size before, and the comparison below would mean nothing.
        ASSERT_EQ(RunProgram({"cjpeg", "-quality", "80", "-baseline", "-dct", "float", "-outfile",
                      (folder / "out.jpg").string(), (folder / "in.ppm").string()}),
            0);

        TJPEGImage image;
        image.Assign(bitmap);
        image.SetCompressionQuality(80);
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing the contents of both byte
        // vectors.
        EXPECT_TRUE(image.Encode() == ReadBytes(folder / "out.jpg"));
    }
}

// FNV-1a, 64 bits: enough to tell two byte strings apart in a test.
std::uint64_t Fingerprint(const void* data, std::size_t size)
{
    std::uint64_t hash = 0xCBF29CE484222325;
    for (std::size_t i = 0; i < size; ++i) {
        // FNV-1a mixes the byte in before it multiplies; the other order is a different hash and
        // would invalidate the stored fingerprints. The product wraps modulo 2^64, which is well
        // defined for unsigned integers. With size 0 the starting value is returned.
        hash ^= static_cast<const std::uint8_t*>(data)[i];
        hash *= 0x100000001B3;
    }
    return hash;
}

TEST(JpegEncode, EveryBuildOfLibjpegGivesTheSameBytesAndPixels)
{
    // The Windows program's libjpeg is cross-built from the Linux one's source: the encoder's bytes
    // and the decoder's pixels (float DCT, SIMD on both) must not differ. Fingerprints taken on Linux.
    TBitmap bitmap(61, 47);
    FillWithPattern(bitmap);
    TJPEGImage encoder;
    encoder.Assign(bitmap);
    encoder.SetCompressionQuality(80);
    const std::vector<std::uint8_t> encoded = encoder.Encode();
    // This value depends on PatternPixel, the bitmap size and the quality as well as on the
    // encoder, so a change to any of them needs a new fingerprint. The byte count is printed to
    // show whether a mismatch also changed the length.
    EXPECT_EQ(Fingerprint(encoded.data(), encoded.size()), 0x89DB30BDA866BA0AU) << encoded.size() << " bytes";

    const struct {
        const char* file;
        std::uint64_t pixels;
    } cases[] = {
        {"testorig.jpg", 0x297AAFCF86534E1FU},
        {"testimgari.jpg", 0xC3E98C71A0552676U}, // arithmetic coding
        {"testimggray.jpg", 0x51EE32AD72841654U},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        TJPEGImage image;
        image.LoadFromBytes(ReadBytes(
            std::filesystem::path(KELVANE_TEST_DATA) / "external/corpus/jpeg/libjpeg-turbo" / c.file));
        const std::vector<std::uint32_t> pixels = DrawnPixels(image, {0, 0, image.Width(), image.Height()});
        // Hashes the pixels as they lie in memory, four bytes each, so the result also covers the
        // top byte of every pixel and depends on the machine's byte order.
        EXPECT_EQ(Fingerprint(pixels.data(), pixels.size() * sizeof pixels[0]), c.pixels);
    }
}

TEST(JpegEncode, EncodesTheBitmapAsItWasWhenAssigned)
{
    TBitmap bitmap(40, 24);
    FillWithPattern(bitmap);
    // The reference is encoded before the bitmap is painted over. Both images keep the default
    // quality, so their bytes can differ only if the pixels do.
    TJPEGImage before;
    before.Assign(bitmap);
    const std::vector<std::uint8_t> expected = before.Encode();

    TJPEGImage image;
    image.Assign(bitmap);
    bitmap.Canvas().FillRect({0, 0, 40, 24}, clBlack); // after Assign: not part of the picture
    EXPECT_TRUE(image.Encode() == expected);
    TBitmap drawn(40, 24);
    // JPEG is lossy, so matching the pattern exactly shows that Draw uses the assigned pixels and
    // not a decoded copy of the encoded bytes.
    drawn.Canvas().Draw(0, 0, image);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(drawn.Pixel(x, y), PatternPixel(x, y)) << x << "," << y;
}

TEST(JpegEncode, SaveWritesTheEncodedBytesAndReportsTheFile)
{
    TempFolder folder;
    // The fullwidth tilde is outside ASCII, so the name survives only if each conversion between
    // text and path treats it as UTF-8.
    const std::string target = Utf8Text(folder.Path() / Utf8Path("Tessaro(OS9) ～ cat.jpg"));
    WriteBytes(Utf8Path(target), {'o', 'l', 'd'}); // an earlier output is overwritten
    TBitmap bitmap(33, 20);
    FillWithPattern(bitmap);
    TJPEGImage image;
    image.Assign(bitmap);
    image.SetCompressionQuality(80);
    std::vector<std::pair<std::string, std::uintmax_t>> reported;
    {
        // The collector lives just around the save, so neither the earlier WriteBytes nor the
        // later reads can add to it. Its list is copied out because it is gone after the block.
        WrittenFiles files;
        image.SaveToFile(target);
        reported = files.files;
    }

    const auto written = ReadBytes(Utf8Path(target));
    // Encodes a second time, so this also requires that encoding one image twice gives identical
    // bytes.
    EXPECT_TRUE(written == image.Encode());
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].first, target);
    EXPECT_EQ(reported[0].second, written.size());
    // The target must be the one entry left: a temporary file remaining beside it would show up
    // here.
    EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string> {"Tessaro(OS9) ～ cat.jpg"});

    TJPEGImage reread;
    reread.LoadFromFile(target);
    EXPECT_EQ(reread.Width(), 33);
    EXPECT_EQ(reread.Height(), 20);
}

TEST(JpegEncode, FailedSaveLeavesNoFileAndKeepsAnEarlierOne)
{
    TempFolder folder;
    std::filesystem::create_directory(folder / "folder-as-target.jpg");
    WriteBytes(folder / "earlier.jpg", {'o', 'l', 'd'});
    TBitmap bitmap(8, 8);
    TJPEGImage picture;
    picture.Assign(bitmap);
    TJPEGImage sizeless; // nothing to encode: libjpeg refuses an empty picture

    const struct {
        const char* fault;
        // Held by reference, so the cases use the two images declared above, which must outlive
        // this array.
        TJPEGImage& image;
        std::string target;
        std::string message;
    } cases[] = {
        {"folder does not exist", picture, (folder / "missing" / "out.jpg").string(),
            FormatText(Texts::FileCannotCreate, {(folder / "missing" / "out.jpg").string()})},
        {"target is a folder", picture, (folder / "folder-as-target.jpg").string(),
            FormatText(Texts::FileCannotCreate, {(folder / "folder-as-target.jpg").string()})},
        {"encoding fails", sizeless, (folder / "earlier.jpg").string(),
            FormatText(Texts::JpegError, {JERR_EMPTY_IMAGE})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        try {
            // All three cases run in the same folder, and the checks after the catch are repeated
            // for each. A case that leaves something behind therefore fails under its own trace.
            c.image.SaveToFile(c.target);
            ADD_FAILURE() << "no error raised";
        } catch (const Exception& error) {
            EXPECT_EQ(error.Message(), c.message) << error.Detail();
        }
        // An exact list catches a leftover temporary file as well as a "missing" folder created on
        // the way. It does not look inside folder-as-target.jpg.
        EXPECT_EQ(
            FolderEntries(folder.Path()), (std::vector<std::string> {"earlier.jpg", "folder-as-target.jpg"}));
        EXPECT_TRUE(ReadBytes(folder / "earlier.jpg") == (std::vector<std::uint8_t> {'o', 'l', 'd'}));
    }
}

} // namespace
} // namespace kv

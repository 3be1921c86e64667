// Photos stored turned or mirrored (EXIF orientation) read upright through TJPEGImage: the upright
// size, and every region equal to the same region of the untagged picture's decode, turned by
// EXIF's own definition of each value; the tag found in a loaded file wherever it lies, and a
// tag that cannot be read leaving the picture as stored.
#include "platform/graphics/JpegDecoder.h"
#include "platform/graphics/TJPEGImage.h"
#include "platform/runtime/Exception.h"

#include "graphics/JpegTestTools.h"
#include "support/ExifSegment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace kv {
namespace {

using namespace kv::test;

struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

Pixels DecodeWhole(const std::vector<std::uint8_t>& bytes)
{
    TJPEGImage image;
    image.LoadFromBytes(bytes);
    return {image.Width(), image.Height(), DrawnPixels(image, {0, 0, image.Width(), image.Height()})};
}

// The upright picture made from the stored one: each upright (x, y) taken from where EXIF's
// definition of the value puts it in the stored picture (w × h).
Pixels Upright(const Pixels& stored, int orientation)
{
    const int w = stored.width, h = stored.height;
    const bool swapsSides = orientation >= 5;
    Pixels upright {swapsSides ? h : w, swapsSides ? w : h, {}};
    for (int y = 0; y < upright.height; ++y) {
        for (int x = 0; x < upright.width; ++x) {
            int storedX = x, storedY = y;
            switch (orientation) {
            case 2:
                storedX = w - 1 - x;
                break; // mirrored left to right
            case 3:
                storedX = w - 1 - x, storedY = h - 1 - y;
                break; // turned half round
            case 4:
                storedY = h - 1 - y;
                break; // mirrored top to bottom
            case 5:
                storedX = y, storedY = x;
                break; // the stored rows are the upright columns
            case 6:
                storedX = y, storedY = h - 1 - x;
                break; // the stored left column is the top row
            case 7:
                storedX = w - 1 - y, storedY = h - 1 - x;
                break;
            case 8:
                storedX = w - 1 - y, storedY = x;
                break; // the stored right column is the top row
            }
            upright.pixels.push_back(
                stored.pixels[std::size_t(storedY) * std::size_t(w) + std::size_t(storedX)]);
        }
    }
    return upright;
}

std::vector<std::uint8_t> Tagged(const std::vector<std::uint8_t>& jpeg, int orientation)
{
    return WithApp1Segment(jpeg, ExifSegment().Orientation(std::uint16_t(orientation)).Bytes());
}

std::vector<std::uint8_t> CutShort(std::vector<std::uint8_t> bytes, double keptShare)
{
    bytes.resize(std::size_t(double(bytes.size()) * keptShare));
    return bytes;
}

// Regions of the upright picture: the whole, a crop in the middle, crops at each corner (the
// stored picture's partial MCUs lie at its right and bottom edges, which turning moves), one row
// and one column.
std::vector<TRect> RegionsToTry(int width, int height)
{
    return {
        {0, 0, width, height},
        {width / 4, height / 3, width * 3 / 4, height * 2 / 3},
        {0, 0, 17, 9},
        {width - 40, 0, width, 23},
        {0, height - 30, 33, height},
        {width - 41, height - 29, width, height},
        {0, height / 2, width, height / 2 + 1},
        {width / 2 + 1, 0, width / 2 + 2, height},
        {width - 1, height - 1, width, height},
    };
}

TEST(JpegOrientation, RegionsEqualTheUntaggedPictureTurned)
{
    // Each row takes another way through the decoder: chroma upsampling at the crop's edges, the
    // restart-interval band, libjpeg's whole-picture coefficients, dithering from the top, data
    // that end early.
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } pictures[] = {
        {"4:2:0, odd size", MakeJpeg({.width = 203, .height = 157})},
        {"4:2:2, restart marker every MCU row",
            MakeJpeg({.width = 203, .height = 157, .lumaV = 1, .restartRows = 1})},
        {"progressive", MakeJpeg({.width = 203, .height = 157, .progressive = true})},
        {"greyscale", MakeJpeg({.width = 203, .height = 157, .components = 1})},
        {"baseline cut short", CutShort(MakeJpeg({.width = 203, .height = 157}), 0.5)},
    };
    for (const auto& picture : pictures) {
        SCOPED_TRACE(picture.name);
        const Pixels stored = DecodeWhole(picture.bytes);
        for (int orientation = 1; orientation <= 8; ++orientation) {
            SCOPED_TRACE("orientation " + std::to_string(orientation));
            const Pixels expected = Upright(stored, orientation);
            const std::vector<std::uint8_t> tagged = Tagged(picture.bytes, orientation);
            TJPEGImage drawnAgain; // every region on one picture: later draws may come from what it kept
            drawnAgain.LoadFromBytes(tagged);
            ASSERT_EQ(drawnAgain.Width(), expected.width);
            ASSERT_EQ(drawnAgain.Height(), expected.height);
            for (const TRect& region : RegionsToTry(expected.width, expected.height)) {
                SCOPED_TRACE(testing::Message() << "region " << region.left << "," << region.top << " to "
                                                << region.right << "," << region.bottom);
                TJPEGImage image;
                image.LoadFromBytes(tagged);
                const auto wanted = Crop(expected.pixels, expected.width, region);
                EXPECT_TRUE(DrawnPixels(image, region) == wanted);
                EXPECT_TRUE(DrawnPixels(drawnAgain, region) == wanted);
            }
        }
    }
}

TEST(JpegOrientation, UnreadableTagLeavesThePictureAsStored)
{
    const auto plain = MakeJpeg({.width = 203, .height = 157});
    const Pixels stored = DecodeWhole(plain);
    const struct {
        const char* fault;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"orientation 1", Tagged(plain, 1)},
        {"orientation 9", Tagged(plain, 9)},
        {"damaged EXIF data",
            WithApp1Segment(plain, {'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42, 0xFF, 0xFF, 0xFF, 0x00})},
        {"an APP1 segment that is not EXIF", WithApp1Segment(plain, {'h', 't', 't', 'p', ':', 6, 6, 6})},
        {"an empty APP1 segment", WithApp1Segment(plain, {})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        EXPECT_EQ(ReadJpegHeader(c.bytes).orientation, 1);
        const Pixels read = DecodeWhole(c.bytes);
        EXPECT_EQ(read.width, stored.width);
        EXPECT_TRUE(read.pixels == stored.pixels);
    }
}

TEST(JpegOrientation, ErrorInTheDataRaisesAtTheFirstDrawAndTheNextDrawKeepsItsResult)
{
    const auto bytes = ProgressiveJpegWithBadSecondScan();
    ASSERT_FALSE(bytes.empty());

    TJPEGImage image;
    image.LoadFromBytes(Tagged(bytes, 6));
    ASSERT_EQ(image.Width(), 24);
    const TRect region {3, 2, 20, 30};
    EXPECT_THROW(DrawnPixels(image, region), Exception);
    std::vector<std::uint32_t> kept;
    ASSERT_NO_THROW(kept = DrawnPixels(image, region));
    EXPECT_TRUE(std::all_of(kept.begin(), kept.end(), [](std::uint32_t pixel) { return pixel == clBlack; }));
}

// A loaded file's headers are read through a 64 KB buffer: the EXIF segment here straddles its
// first refill, after an XMP segment that is passed over. Only the first EXIF segment counts.
TEST(JpegOrientation, LoadedFileFindsTheFirstExifSegmentAcrossTheReadingBuffer)
{
    const auto plain = MakeJpeg({.width = 203, .height = 157});
    std::vector<std::uint8_t> xmp(65510, ' ');
    const std::string xmpSignature = "http://ns.adobe.com/xap/1.0/";
    std::copy(xmpSignature.begin(), xmpSignature.end(), xmp.begin());
    xmp[xmpSignature.size()] = 0;
    // Each segment goes right after the start-of-image marker: the last one added comes first.
    auto bytes = WithApp1Segment(plain, ExifSegment().BigEndian().Orientation(3).Bytes());
    bytes = WithApp1Segment(bytes, ExifSegment().BigEndian().EntriesBefore(4).Orientation(6).Bytes());
    bytes = WithApp1Segment(bytes, xmp);
    const std::size_t exifStart = 2 + 4 + xmp.size();
    ASSERT_LT(exifStart, 65536u);
    ASSERT_GT(exifStart + 4 + 30, 65536u) << "the EXIF segment straddles the buffer's end";

    TempFolder folder;
    WriteBytes(folder / "photo.jpg", bytes);
    EXPECT_EQ(ReadJpegHeader(bytes).orientation, 6);
    EXPECT_EQ(ReadJpegHeader(ReadOnlyFile::Open((folder / "photo.jpg").string())).orientation, 6);
    TJPEGImage image;
    image.LoadFromFile((folder / "photo.jpg").string());
    const Pixels expected = Upright(DecodeWhole(plain), 6);
    ASSERT_EQ(image.Width(), expected.width);
    ASSERT_EQ(image.Height(), expected.height);
    EXPECT_TRUE(DrawnPixels(image, {0, 0, image.Width(), image.Height()}) == expected.pixels);
}

// A file that ends inside its EXIF segment fails to load as one that ends inside any other
// segment that libjpeg passes over.
TEST(JpegOrientation, FileEndingInsideTheExifSegmentFailsAsInAnyOtherSegment)
{
    // The segment's length says 4096 bytes; the file ends after the first few dozen.
    std::vector<std::uint8_t> cutOff = WithApp1Segment({0xFF, 0xD8}, ExifSegment().Orientation(6).Bytes());
    cutOff[4] = 0x10;
    cutOff[5] = 0x00;
    std::vector<std::uint8_t> otherSegment = cutOff;
    otherSegment[3] = 0xE2;

    const auto loadError = [](const std::function<void(TJPEGImage&)>& load) {
        TJPEGImage image;
        try {
            load(image);
        } catch (const Exception& error) {
            return error.Message();
        }
        return std::string("no error");
    };
    TempFolder folder;
    WriteBytes(folder / "cut.jpg", cutOff);
    WriteBytes(folder / "other.jpg", otherSegment);
    const std::string expected = loadError([&](TJPEGImage& image) { image.LoadFromBytes(otherSegment); });
    EXPECT_NE(expected, "no error");
    EXPECT_EQ(loadError([&](TJPEGImage& image) { image.LoadFromBytes(cutOff); }), expected);
    EXPECT_EQ(loadError([&](TJPEGImage& image) { image.LoadFromFile((folder / "cut.jpg").string()); }),
        loadError([&](TJPEGImage& image) { image.LoadFromFile((folder / "other.jpg").string()); }));
}

} // namespace
} // namespace kv

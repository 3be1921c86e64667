// Decoding only the restart intervals that hold a region's rows: the pixels equal those of a
// whole decode wherever the region lies, and pictures that do not allow it take the whole decode.
#include "platform/graphics/JpegRestartBand.h"
#include "platform/graphics/JpegDecoder.h"

#include "graphics/JpegTestTools.h"

#include <gtest/gtest.h>

#include <string>

namespace kv {
namespace {

using namespace kv::test;

constexpr int Width = 203;
constexpr int Height = 301;

std::vector<std::uint32_t> Decode(std::span<const std::uint8_t> bytes, const TRect& region)
{
    std::vector<std::uint32_t> pixels(std::size_t(region.Width()) * std::size_t(region.Height()), 0xDEADBEEF);
    DecodeJpegRegion(bytes, region, pixels.data(), region.Width());
    return pixels;
}

std::vector<std::uint32_t> Decode(const ReadOnlyFile& file, const TRect& region)
{
    std::vector<std::uint32_t> pixels(std::size_t(region.Width()) * std::size_t(region.Height()), 0xDEADBEEF);
    DecodeJpegRegion(file, region, pixels.data(), region.Width());
    return pixels;
}

// Regions starting on every row (band edges fall on and beside every MCU row), some columns
// inside, some to the picture's edges, with heights from one row to several MCU rows.
std::vector<TRect> RegionsOnEveryRow(int width, int height)
{
    const int heights[] = {1, 2, 7, 8, 9, 16, 17, 40};
    std::vector<TRect> regions;
    for (int top = 1; top < height; ++top) {
        const int left = top % 3 == 0 ? 0 : (top * 7) % (width / 2);
        // At least two columns: a one-column crop at the left edge differs from the whole decode
        // with or without restart markers, which is the crop's matter, not the band's.
        const int right = top % 5 == 0 ? width : std::min(width, left + 2 + top % 61);
        regions.push_back({left, top, right, std::min(height, top + heights[top % std::size(heights)])});
    }
    return regions;
}

struct RestartPicture {
    const char* name;
    JpegRecipe recipe;
};

TEST(JpegRestartBand, RegionsEqualTheWholeDecodeInEverySamplingAndInterval)
{
    const RestartPicture pictures[] = {
        {"4:2:0, marker every MCU row", {.width = Width, .height = Height, .restartRows = 1}},
        {"4:2:0, marker every 2 MCU rows", {.width = Width, .height = Height, .restartRows = 2}},
        {"4:2:2, marker every MCU row", {.width = Width, .height = Height, .lumaV = 1, .restartRows = 1}},
        {"4:2:2, marker every 2 MCU rows", {.width = Width, .height = Height, .lumaV = 1, .restartRows = 2}},
        {"4:4:4, marker every MCU row",
            {.width = Width, .height = Height, .lumaH = 1, .lumaV = 1, .restartRows = 1}},
        {"4:4:4, marker every 2 MCU rows",
            {.width = Width, .height = Height, .lumaH = 1, .lumaV = 1, .restartRows = 2}},
        {"4:4:0, marker every MCU row", {.width = Width, .height = Height, .lumaH = 1, .restartRows = 1}},
        // 13 MCUs a row, a marker every 5 MCUs: an interval ends with every fifth row.
        {"4:2:0, marker every 5 MCUs", {.width = Width, .height = Height, .restartMcus = 5}},
    };
    for (const auto& picture : pictures) {
        SCOPED_TRACE(picture.name);
        const auto bytes = MakeJpeg(picture.recipe);
        const auto whole = Decode(bytes, {0, 0, Width, Height});
        int differing = 0;
        int cut = 0;
        for (const TRect& region : RegionsOnEveryRow(Width, Height)) {
            if (const auto band = CutRestartBand(bytes, region.top, region.bottom)) {
                ++cut;
                EXPECT_LT(band->bytes.size(), bytes.size());
                EXPECT_LE(band->top, region.top - 8 * picture.recipe.lumaV) << "no MCU row above the region";
            }
            if (Decode(bytes, region) != Crop(whole, Width, region) && ++differing <= 5)
                ADD_FAILURE() << "region " << region.left << "," << region.top << " to " << region.right
                              << "," << region.bottom;
        }
        // Every region that starts below the first interval boundary above its MCU row is cut.
        EXPECT_GT(cut, Height / 2);
    }
}

TEST(JpegRestartBand, FileIsCutAsItsBytesInMemory)
{
    TempFolder folder;
    const auto bytes = MakeJpeg({.width = Width, .height = Height, .restartRows = 1});
    WriteBytes(folder / "restart.jpg", bytes);
    const ReadOnlyFile file = ReadOnlyFile::Open((folder / "restart.jpg").string());
    for (const TRect& region :
        {TRect {0, 100, Width, 171}, TRect {50, 290, 60, Height}, TRect {5, 33, 6, 34}}) {
        const auto fromFile = CutRestartBand(file, region.top, region.bottom);
        const auto fromMemory = CutRestartBand(bytes, region.top, region.bottom);
        ASSERT_TRUE(fromFile && fromMemory);
        EXPECT_TRUE(fromFile->bytes == fromMemory->bytes);
        EXPECT_EQ(fromFile->top, fromMemory->top);
        EXPECT_TRUE(Decode(file, region) == Decode(bytes, region));
    }
}

// Pictures the band cannot be cut from: their regions come from the whole decode, pixel for pixel.
TEST(JpegRestartBand, PicturesThatDoNotAllowABandTakeTheWholeDecode)
{
    const auto withRestarts = MakeJpeg({.width = Width, .height = Height, .restartRows = 1});
    // The third restart marker renamed RST7: the library resynchronises, which a cut could not show.
    auto misnumbered = withRestarts;
    std::size_t marker = FindMarker(misnumbered, 0xDA);
    for (int i = 0; i < 3; ++i)
        marker = FindMarker(misnumbered, std::uint8_t(0xD0 + i), marker + 2);
    ASSERT_NE(marker, std::string::npos);
    misnumbered[marker + 1] = 0xD7;
    auto cutShort = withRestarts;
    cutShort.resize(cutShort.size() / 5);

    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        // 13 × 19 MCUs, a marker every 245: no interval ends at a row boundary inside the picture.
        {"intervals not ending with a row", MakeJpeg({.width = Width, .height = Height, .restartMcus = 245})},
        {"no restart markers", MakeJpeg({.width = Width, .height = Height})},
        {"progressive with restart markers",
            MakeJpeg({.width = Width, .height = Height, .progressive = true, .restartRows = 1})},
        {"greyscale with restart markers",
            MakeJpeg({.width = Width, .height = Height, .components = 1, .restartRows = 1})},
        {"restart markers out of order", misnumbered},
        {"data ending before the band does", cutShort},
    };
    for (const auto& picture : cases) {
        SCOPED_TRACE(picture.name);
        const auto whole = Decode(picture.bytes, {0, 0, Width, Height});
        for (const TRect& region :
            {TRect {0, 100, Width, 171}, TRect {7, 250, 9, Height}, TRect {100, 40, 150, 60}}) {
            EXPECT_FALSE(CutRestartBand(picture.bytes, region.top, region.bottom))
                << "region top " << region.top;
            EXPECT_TRUE(Decode(picture.bytes, region) == Crop(whole, Width, region))
                << "region top " << region.top;
        }
    }
}

} // namespace
} // namespace kv

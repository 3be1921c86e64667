// Decoding a region of a picture of several scans in a ring of coefficient rows: the pixels equal
// those of libjpeg's whole decode for every sampling and scan script, and pictures it does not
// take (or whose rows it decodes are damaged) are left to the whole decode.
#include "platform/graphics/JpegMultiScanCrop.h"
#include "platform/graphics/JpegDecoder.h"
#include "platform/graphics/JpegErrors.h"
#include "platform/runtime/Exception.h"

#include "graphics/JpegTestTools.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

using namespace kv::test;

constexpr int Width = 203;
constexpr int Height = 157;

std::vector<std::uint32_t> Whole(std::span<const std::uint8_t> bytes, int width, int height)
{
    std::vector<std::uint32_t> pixels(std::size_t(width) * std::size_t(height));
    DecodeJpegRegion(bytes, {0, 0, width, height}, pixels.data(), width);
    return pixels;
}

std::vector<std::uint32_t> Part(const std::vector<std::uint32_t>& whole, int width, const TRect& region)
{
    std::vector<std::uint32_t> part;
    for (int y = region.top; y < region.bottom; ++y)
        part.insert(
            part.end(), whole.begin() + y * width + region.left, whole.begin() + y * width + region.right);
    return part;
}

// Regions on many rows and columns, from one pixel to most of the picture, at all four edges.
std::vector<TRect> Regions(int width, int height)
{
    std::vector<TRect> regions;
    for (int top = 0; top < height; top += 5) {
        const int left = (top * 7) % (width - 2);
        const int right = top % 3 == 0 ? width : std::min(width, left + 1 + top % 67);
        regions.push_back({left, top, right, std::min(height, top + 1 + top % 41)});
    }
    regions.push_back({0, 0, 1, 1});
    regions.push_back({width - 1, height - 1, width, height});
    regions.push_back({1, 1, width - 1, height - 1});
    regions.push_back({0, height / 2, width, height});
    return regions;
}

jpeg_scan_info Scan(std::initializer_list<int> components, int ss, int se, int ah, int al)
{
    jpeg_scan_info scan {};
    scan.comps_in_scan = int(components.size());
    int i = 0;
    for (int c : components)
        scan.component_index[i++] = c;
    scan.Ss = ss;
    scan.Se = se;
    scan.Ah = ah;
    scan.Al = al;
    return scan;
}

// Successive approximation in three steps for every coefficient, the bands split unevenly.
std::vector<jpeg_scan_info> RefiningScript()
{
    return {Scan({0, 1, 2}, 0, 0, 0, 2), Scan({0}, 1, 1, 0, 3), Scan({0}, 2, 13, 0, 3),
        Scan({2}, 1, 63, 0, 2), Scan({1}, 1, 63, 0, 1), Scan({0}, 14, 63, 0, 3), Scan({0, 1, 2}, 0, 0, 2, 1),
        Scan({0}, 1, 63, 3, 2), Scan({2}, 1, 63, 2, 1), Scan({0}, 1, 63, 2, 1), Scan({0, 1, 2}, 0, 0, 1, 0),
        Scan({1}, 1, 63, 1, 0), Scan({2}, 1, 63, 1, 0), Scan({0}, 1, 63, 1, 0)};
}

// Spectral selection only, in bands of odd widths, the components apart.
std::vector<jpeg_scan_info> SplitBandsScript()
{
    return {Scan({0}, 0, 0, 0, 0), Scan({2}, 0, 0, 0, 0), Scan({1}, 0, 0, 0, 0), Scan({0}, 1, 2, 0, 0),
        Scan({0}, 3, 3, 0, 0), Scan({1}, 1, 62, 0, 0), Scan({0}, 4, 40, 0, 0), Scan({2}, 1, 63, 0, 0),
        Scan({0}, 41, 63, 0, 0), Scan({1}, 63, 63, 0, 0)};
}

// A picture that keeps its last AC coefficients coarse: libjpeg smooths its blocks.
std::vector<jpeg_scan_info> UnfinishedScript()
{
    return {
        Scan({0, 1, 2}, 0, 0, 0, 0), Scan({0}, 1, 63, 0, 1), Scan({1}, 1, 63, 0, 0), Scan({2}, 1, 5, 0, 0)};
}

struct MultiScanPicture {
    const char* name;
    JpegRecipe recipe;
};

TEST(JpegMultiScanCrop, RegionsEqualTheWholeDecodeForEverySamplingAndScript)
{
    const MultiScanPicture pictures[] = {
        {"progressive 4:2:0", {.width = Width, .height = Height, .progressive = true}},
        {"progressive 4:2:2", {.width = Width, .height = Height, .lumaV = 1, .progressive = true}},
        {"progressive 4:4:4",
            {.width = Width, .height = Height, .lumaH = 1, .lumaV = 1, .progressive = true}},
        {"progressive 4:4:0", {.width = Width, .height = Height, .lumaH = 1, .progressive = true}},
        {"progressive 4:1:1",
            {.width = Width, .height = Height, .lumaH = 4, .lumaV = 1, .progressive = true}},
        {"progressive grey (dithered)",
            {.width = Width, .height = Height, .components = 1, .progressive = true}},
        {"progressive, 1×1", {.width = 1, .height = 1, .progressive = true}},
        {"progressive, 9×300", {.width = 9, .height = 300, .progressive = true}},
        {"progressive, restart every MCU row",
            {.width = Width, .height = Height, .progressive = true, .restartRows = 1}},
        {"progressive, restart every 3 MCUs",
            {.width = Width, .height = Height, .progressive = true, .restartMcus = 3}},
        {"successive approximation, bands split unevenly",
            {.width = Width, .height = Height, .scans = RefiningScript()}},
        {"successive approximation 4:4:4 with restarts",
            {.width = Width,
                .height = Height,
                .lumaH = 1,
                .lumaV = 1,
                .restartMcus = 7,
                .scans = RefiningScript()}},
        {"spectral selection in odd bands, components apart",
            {.width = Width, .height = Height, .lumaV = 1, .scans = SplitBandsScript()}},
        {"coarse AC coefficients left: block smoothing",
            {.width = Width, .height = Height, .scans = UnfinishedScript()}},
        {"sequential, one scan per component",
            {.width = Width,
                .height = Height,
                .scans = {Scan({0}, 0, 63, 0, 0), Scan({1}, 0, 63, 0, 0), Scan({2}, 0, 63, 0, 0)}}},
        {"sequential, luma then both chroma components",
            {.width = Width,
                .height = Height,
                .lumaV = 1,
                .restartMcus = 4,
                .scans = {Scan({0}, 0, 63, 0, 0), Scan({1, 2}, 0, 63, 0, 0)}}},
    };
    for (const auto& picture : pictures) {
        SCOPED_TRACE(picture.name);
        const auto bytes = MakeJpeg(picture.recipe);
        const int width = picture.recipe.width;
        const int height = picture.recipe.height;
        const auto whole = Whole(bytes, width, height);
        int differing = 0;
        for (const TRect& region : Regions(width, height)) {
            if (region.right <= region.left || region.bottom <= region.top)
                continue;
            std::vector<std::uint32_t> pixels(
                std::size_t(region.Width()) * std::size_t(region.Height()), 0xDEADBEEF);
            const std::optional<bool> dataMissing
                = DecodeMultiScanCrop(bytes, region, pixels.data(), region.Width());
            const bool wholePicture = region.Width() == width && region.Height() == height;
            ASSERT_EQ(dataMissing.has_value(), !wholePicture)
                << "the decoder takes every part of the picture";
            if (!dataMissing)
                continue;
            EXPECT_FALSE(*dataMissing);
            if (pixels != Part(whole, width, region) && ++differing <= 5)
                ADD_FAILURE() << "region " << region.left << "," << region.top << " to " << region.right
                              << "," << region.bottom;
        }
    }
}

} // namespace
} // namespace kv

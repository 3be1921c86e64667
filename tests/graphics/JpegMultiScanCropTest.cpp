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

// Neither side is a multiple of 8, so the last MCU is partly filled in both directions for every
// sampling used: 203 = 12·16 + 11 and 157 = 9·16 + 13.
constexpr int Width = 203;
constexpr int Height = 157;

// Reference pixels for the tests below. Asking for the full rectangle keeps the crop decoder out
// of it, since that one declines whole pictures. The result of DecodeJpegRegion is dropped, so a
// picture that is cut short can be passed in too.
std::vector<std::uint32_t> Whole(std::span<const std::uint8_t> bytes, int width, int height)
{
    std::vector<std::uint32_t> pixels(std::size_t(width) * std::size_t(height));
    DecodeJpegRegion(bytes, {0, 0, width, height}, pixels.data(), width);
    return pixels;
}

// Cuts the region out of a whole decode and packs its rows without gaps, the layout a decoder
// gives with the region's width as stride. Right and bottom are exclusive: for {3, 4, 50, 60} at
// width 203 the first row copied is elements 815 to 861, 47 pixels.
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
    // For 203×157, top 5 gives left 35, right 35 + 1 + 5 = 41 and bottom 5 + 1 + 5 = 11, a 6×6
    // region. Each top divisible by 3 reaches the right edge instead. The width must not be 2, as
    // the remainder is taken by width − 2.
    for (int top = 0; top < height; top += 5) {
        const int left = (top * 7) % (width - 2);
        const int right = top % 3 == 0 ? width : std::min(width, left + 1 + top % 67);
        regions.push_back({left, top, right, std::min(height, top + 1 + top % 41)});
    }
    regions.push_back({0, 0, 1, 1});
    regions.push_back({width - 1, height - 1, width, height});
    // Empty or inverted for very small pictures: 1×1 gives {1, 1, 0, 0}. Callers have to skip such
    // regions.
    regions.push_back({1, 1, width - 1, height - 1});
    regions.push_back({0, height / 2, width, height});
    return regions;
}

// Describes one scan for libjpeg. Components are given as indexes from 0, not as the ids stored in
// the file, and at most four fit. ss to se is the coefficient band in zigzag order, where 0 is DC.
// al is the number of low bits still held back after this scan, and ah is the al of the scan it
// refines, or 0 for a first pass.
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
    // Each refining scan must lower the bit position by exactly one from where its band stood, so
    // order matters. DC goes 2, 1, 0; the AC of component 0 goes 3, 2, 1, 0, of component 2 goes
    // 2, 1, 0 and of component 1 goes 1, 0. AC scans carry a single component, as progressive JPEG
    // demands, and DC comes before any AC.
    return {Scan({0, 1, 2}, 0, 0, 0, 2), Scan({0}, 1, 1, 0, 3), Scan({0}, 2, 13, 0, 3),
        Scan({2}, 1, 63, 0, 2), Scan({1}, 1, 63, 0, 1), Scan({0}, 14, 63, 0, 3), Scan({0, 1, 2}, 0, 0, 2, 1),
        Scan({0}, 1, 63, 3, 2), Scan({2}, 1, 63, 2, 1), Scan({0}, 1, 63, 2, 1), Scan({0, 1, 2}, 0, 0, 1, 0),
        Scan({1}, 1, 63, 1, 0), Scan({2}, 1, 63, 1, 0), Scan({0}, 1, 63, 1, 0)};
}

// Spectral selection only, in bands of odd widths, the components apart.
std::vector<jpeg_scan_info> SplitBandsScript()
{
    // The bands of each component cover 1 to 63 exactly once: 1–2, 3, 4–40 and 41–63 for component
    // 0, 1–62 and 63 for component 1, and 1–63 for component 2. With ah and al at 0, nothing is
    // left to refine.
    return {Scan({0}, 0, 0, 0, 0), Scan({2}, 0, 0, 0, 0), Scan({1}, 0, 0, 0, 0), Scan({0}, 1, 2, 0, 0),
        Scan({0}, 3, 3, 0, 0), Scan({1}, 1, 62, 0, 0), Scan({0}, 4, 40, 0, 0), Scan({2}, 1, 63, 0, 0),
        Scan({0}, 41, 63, 0, 0), Scan({1}, 63, 63, 0, 0)};
}

// A picture that keeps its last AC coefficients coarse: libjpeg smooths its blocks.
std::vector<jpeg_scan_info> UnfinishedScript()
{
    // Component 0 never gets its lowest AC bit, and component 2 never gets coefficients 6 to 63.
    // Smoothing estimates low AC coefficients from the DC values of neighbouring blocks, so the
    // pixels of a region also depend on blocks outside it.
    return {
        Scan({0, 1, 2}, 0, 0, 0, 0), Scan({0}, 1, 63, 0, 1), Scan({1}, 1, 63, 0, 0), Scan({2}, 1, 5, 0, 0)};
}

struct MultiScanPicture {
    const char* name;
    JpegRecipe recipe;
};

TEST(JpegMultiScanCrop, RegionsEqualTheWholeDecodeForEverySamplingAndScript)
{
    // Recipes that leave out lumaH and lumaV are 4:2:0, so 4:2:2 changes only lumaV and 4:4:0 only
    // lumaH. Where a script is given, libjpeg takes the mode from it: a first scan over the full
    // band 0 to 63 means sequential, anything else progressive.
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
            // The filler makes a pixel the decoder never writes show up as a difference from the
            // whole decode.
            std::vector<std::uint32_t> pixels(
                std::size_t(region.Width()) * std::size_t(region.Height()), 0xDEADBEEF);
            // Three outcomes: no value means the decoder declined the region, false means it was
            // decoded with all its data, and true would mean that data was missing.
            const std::optional<bool> dataMissing
                = DecodeMultiScanCrop(bytes, region, pixels.data(), region.Width());
            // A region covering everything must be declined. For the 1×1 picture every region that
            // is not empty is the whole picture, so that entry tests nothing but the refusal.
            const bool wholePicture = region.Width() == width && region.Height() == height;
            ASSERT_EQ(dataMissing.has_value(), !wholePicture)
                << "the decoder takes every part of the picture";
            if (!dataMissing)
                continue;
            EXPECT_FALSE(*dataMissing);
            // Reports the first five differing regions of a picture and stays quiet about the
            // rest, which keeps a broad failure readable. The test has failed by then anyway.
            if (pixels != Part(whole, width, region) && ++differing <= 5)
                ADD_FAILURE() << "region " << region.left << "," << region.top << " to " << region.right
                              << "," << region.bottom;
        }
    }
}

// The same picture with its last scan repeated until there are `scans`.
std::vector<std::uint8_t> WithRepeatedLastScan(std::vector<std::uint8_t> bytes, int scans)
{
    const std::size_t last = bytes.size() - 2; // before EOI
    std::size_t start = last;
    // Searches backwards for the start-of-scan marker. Within entropy-coded data a 0xFF byte is
    // followed by 0x00 or a restart marker, so 0xFF 0xDA cannot turn up there and the first hit is
    // the header of the last scan.
    while (!(bytes[start] == 0xFF && bytes[start + 1] == 0xDA))
        --start;
    // The copy holds the scan header and its data, but no tables that precede it. Those stay in
    // force for the repeats, so they need not be sent again.
    const std::vector<std::uint8_t> scan(
        bytes.begin() + std::ptrdiff_t(start), bytes.begin() + std::ptrdiff_t(last));
    bytes.resize(last);
    const int count = 10; // jpeg_simple_progression's scans for three components
    for (int i = count; i < scans; ++i)
        bytes.insert(bytes.end(), scan.begin(), scan.end());
    bytes.insert(bytes.end(), {0xFF, 0xD9});
    return bytes;
}

TEST(JpegMultiScanCrop, MoreScansThanAllowedRaiseOneErrorInEitherDecoder)
{
    const auto picture = MakeJpeg({.width = Width, .height = Height, .progressive = true});
    const auto allowed = WithRepeatedLastScan(picture, MaximumJpegScans);
    const auto tooMany = WithRepeatedLastScan(picture, MaximumJpegScans + 1);
    // Large enough for the whole picture, so the smaller region in the loop below fits as well.
    std::vector<std::uint32_t> pixels(std::size_t(Width) * Height);
    // The repeated refinement scans refine again, in the crop as in the whole decode.
    const TRect region {3, 4, 50, 60};
    std::vector<std::uint32_t> part(std::size_t(region.Width()) * std::size_t(region.Height()));
    // Exactly the allowed number of scans must still decode, which fixes the limit between this
    // picture and the one with a single scan more.
    ASSERT_TRUE(DecodeMultiScanCrop(allowed, region, part.data(), region.Width()).has_value());
    // Compared with the whole decode of the same lengthened bytes and not of the original picture,
    // because applying a refinement again can change the coefficients.
    EXPECT_EQ(part, Part(Whole(allowed, Width, Height), Width, region));
    // The crop and the full picture have to fail with the same message, so a caller sees no
    // difference between the two ways of decoding.
    for (const TRect& asked : {region, TRect {0, 0, Width, Height}}) {
        try {
            DecodeJpegRegion(tooMany, asked, pixels.data(), asked.Width());
            ADD_FAILURE() << "decoded";
        } catch (const Exception& error) {
            EXPECT_EQ(error.Message(), JpegErrorText(JpegErrorTooManyScans));
        }
    }
}

TEST(JpegMultiScanCrop, DamageInTheRowsDecodedIsLeftToTheWholeDecodeAndBelowThemChangesNothing)
{
    // With lumaV at 1 an MCU row is 8 pixels high, so the 157 rows make 20 MCU rows. The top
    // region needs rows 0 to 3 and the bottom one 17 to 19, which puts them on either side of the
    // cut.
    const auto picture = MakeJpeg({.width = Width, .height = Height, .lumaV = 1, .progressive = true});
    // Cut inside the last scan: its lower rows are missing.
    const std::vector<std::uint8_t> cut(picture.begin(), picture.end() - std::ptrdiff_t(picture.size() / 8));
    const auto whole = Whole(picture, Width, Height);
    const TRect top {10, 2, 90, 30};
    const TRect bottom {10, Height - 20, 90, Height};
    std::vector<std::uint32_t> pixels(std::size_t(top.Width()) * std::size_t(top.Height()));
    // False, not merely a value: the missing end of the file must not be reported for rows that
    // are complete. The pixels are then compared with the undamaged picture.
    ASSERT_EQ(DecodeMultiScanCrop(cut, top, pixels.data(), top.Width()), std::optional<bool>(false));
    EXPECT_EQ(pixels, Part(whole, Width, top));
    std::vector<std::uint32_t> lower(std::size_t(bottom.Width()) * std::size_t(bottom.Height()));
    // The damaged rows make the crop decoder decline. It may have written to the buffer by then,
    // so the pixels are checked only after the next decode has filled it.
    EXPECT_EQ(DecodeMultiScanCrop(cut, bottom, lower.data(), bottom.Width()), std::nullopt);
    const auto wholeOfCut = Whole(cut, Width, Height);
    // True reports missing data. The reference is the whole decode of the cut bytes, since the
    // undamaged picture has details that these rows have lost.
    EXPECT_TRUE(DecodeJpegRegion(cut, bottom, lower.data(), bottom.Width()));
    EXPECT_EQ(lower, Part(wholeOfCut, Width, bottom));
}

// Runs the overload that takes an open file against the one that takes bytes, on a larger picture
// and a 590×571 region well inside it.
TEST(JpegMultiScanCrop, FileDecodesAsItsBytesInMemory)
{
    const auto bytes = MakeJpeg({.width = 1601, .height = 1203, .scans = RefiningScript()});
    TempFolder folder;
    WriteBytes(folder / "p.jpg", bytes);
    const ReadOnlyFile file = ReadOnlyFile::Open((folder / "p.jpg").string());
    const TRect region {700, 500, 1290, 1071};
    std::vector<std::uint32_t> fromBytes(std::size_t(region.Width()) * std::size_t(region.Height()));
    std::vector<std::uint32_t> fromFile(fromBytes.size());
    // An optional counts as true when it holds a value, so this asserts that the region was taken
    // and says nothing about the flag inside. Without a value the comparisons below would be
    // pointless.
    ASSERT_TRUE(DecodeMultiScanCrop(bytes, region, fromBytes.data(), region.Width()));
    ASSERT_TRUE(DecodeMultiScanCrop(file, region, fromFile.data(), region.Width()));
    EXPECT_EQ(fromFile, fromBytes);
    // Equal outputs alone could be wrong in the same way, so one of them is also tied to the whole
    // decode.
    EXPECT_EQ(fromBytes, Part(Whole(bytes, 1601, 1203), 1601, region));
}

TEST(JpegMultiScanCrop, ATableAfterTheLastScanIsLeftToTheWholeDecode)
{
    auto picture = MakeJpeg({.width = Width, .height = Height, .progressive = true});
    ASSERT_EQ(picture[picture.size() - 1], 0xD9);
    // A Huffman table whose counts promise more codes than it holds, before the end marker.
    std::vector<std::uint8_t> table {0xFF, 0xC4, 0x00, 0x13, 0x00};
    // Sixteen counts of 255 promise 4080 codes, while the segment ends without a single code
    // value.
    table.insert(table.end(), 16, 0xFF);
    // Goes in front of the two-byte end marker, so all scans are complete before the bad table is
    // met.
    picture.insert(picture.end() - 2, table.begin(), table.end());
    const TRect region {10, 2, 90, 30};
    std::vector<std::uint32_t> pixels(std::size_t(region.Width()) * std::size_t(region.Height()));
    // The scans themselves are intact, so declining here shows that the crop decoder reads on past
    // the last scan instead of stopping once it has its rows.
    EXPECT_EQ(DecodeMultiScanCrop(picture, region, pixels.data(), region.Width()), std::nullopt);
    EXPECT_THROW(DecodeJpegRegion(picture, region, pixels.data(), region.Width()), Exception)
        << "libjpeg refuses the table, as it does for the whole picture";
}

TEST(JpegMultiScanCrop, PicturesOfOneScanOrArithmeticCodedAreNotTaken)
{
    std::vector<std::uint32_t> pixels(100);
    // Neither progressive nor a script is set, so all components share one scan.
    const auto baseline = MakeJpeg({.width = Width, .height = Height});
    EXPECT_EQ(DecodeMultiScanCrop(baseline, {0, 10, 10, 20}, pixels.data(), 10), std::nullopt);
    const auto arithmetic = ReadBytes(
        std::filesystem::path(KELVANE_TEST_DATA) / "external/corpus/jpeg/libjpeg-turbo/testimgari.jpg");
    // The region is an ordinary 10×10 one, as for the baseline picture, so it is the kind of
    // picture that gets declined and not the rectangle.
    EXPECT_EQ(DecodeMultiScanCrop(arithmetic, {0, 10, 10, 20}, pixels.data(), 10), std::nullopt);
}

} // namespace
} // namespace kv

// The colour step on records made here: which descriptions of a picture's colours convert it,
// and what it leaves alone. (The converted colours themselves are held to another program's in
// tests/endtoend/ColourProfilesTest.cpp.)
#include "platform/graphics/PictureColour.h"
#include "platform/graphics/JpegDecoder.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <vector>

namespace {

using namespace kv;
using namespace kv::test;
namespace fs = std::filesystem;

// These paths are built in the order they stand, so TestData must stay first: the other two are
// made from its value.
const fs::path TestData = KELVANE_TEST_DATA;
const fs::path Colour = TestData / "colour";
const fs::path JpegCorpus = TestData / "external/corpus/jpeg";

using Bytes = std::vector<std::uint8_t>;

Bytes ProfileOfJpeg(const fs::path& path)
{
    return ReadJpegHeader(ReadBytes(path)).colourProfile;
}

// The profile is taken by value, so one loaded profile can serve several table rows and stay
// whole. The 1×1 size is only a filler: ConvertToSrgb gets the real width and height as arguments.
PictureRecord Record(PictureColours colours, Bytes profile, ColourChunks chunks = {})
{
    PictureRecord record;
    record.width = record.height = 1;
    record.colours = colours;
    record.colourProfile = std::move(profile);
    record.colourChunks = chunks;
    return record;
}

ColourChunks Gamma(double gamma, bool srgb = false)
{
    ColourChunks chunks;
    chunks.gamma = gamma;
    chunks.srgb = srgb;
    return chunks;
}

// The values are given by position and so depend on the order of ColourChunks' fields: a flag, the
// gamma, a second flag, then x and y of white, red, green and blue. With gamma 0 and the first
// flag off, only the primaries can decide the result.
ColourChunks Primaries(double whiteX, double whiteY, double redX, double redY, double greenX, double greenY,
    double blueX, double blueY)
{
    return {false, 0, true, whiteX, whiteY, redX, redY, greenX, greenY, blueX, blueY};
}

TEST(PictureColour, ConvertsWhatIsNotSrgbAndCanBeUsed)
{
    const Bytes p3 = ReadBytes(Colour / "display-p3.icc");
    const Bytes grey = ReadBytes(Colour / "linear-grey.icc");
    const Bytes cmyk = ProfileOfJpeg(
        JpegCorpus / "libjpeg-turbo-seed/testorig_rot180_cmyk_411_q50_opt_rst1B_test1icc.jpg");
    // A JPEG segment holds under 65536 bytes, so a profile this long spans at least nine. The
    // exact size shows that it was put together in full; with a broken profile, the rows that
    // expect no conversion would pass for the wrong reason.
    ASSERT_EQ(cmyk.size(), 557536u);
    Bytes oversized = p3; // a sound profile with more bytes after it than any profile has
    oversized.resize(MaximumColourProfileSize + 1);
    // Exactly the limit in size, which is still used, where one byte more is refused. The added
    // zeros lie after the profile's own data and do not spoil it.
    Bytes onePastTheLimit = p3;
    onePastTheLimit.resize(MaximumColourProfileSize);

    // False covers two outcomes: colours that already are sRGB, and descriptions that cannot be
    // used. A profile must fit the picture's kind of colours. A usable one settles the matter even
    // when it is sRGB, so gamma 0.3 beside it changes nothing; after an unusable one the same
    // gamma does convert. The primaries on a line, (0.1, 0.1), (0.2, 0.2) and (0.3, 0.3), enclose
    // no area and so span no colours.
    const struct {
        const char* what;
        PictureRecord record;
        bool converts;
    } cases[] = {
        {"Display P3", Record(PictureColours::Rgb, p3), true},
        {"Adobe RGB", Record(PictureColours::Rgb, ProfileOfJpeg(Colour / "adobe-rgb.jpg")), true},
        {"HP's sRGB", Record(PictureColours::Rgb, ProfileOfJpeg(JpegCorpus / "pillow/pil_sample_rgb.jpg")),
            false},
        {"Little CMS's sRGB", Record(PictureColours::Rgb, ReadBytes(Colour / "srgb-built-in.icc")), false},
        {"a near-sRGB profile that moves colours by a unit",
            Record(PictureColours::Rgb, ProfileOfJpeg(JpegCorpus / "serenity/icc-v4.jpg")), true},
        {"a grey profile on a grey picture", Record(PictureColours::Grey, grey), true},
        {"a CMYK profile on a CMYK picture", Record(PictureColours::Cmyk, cmyk), true},
        {"a grey profile on a colour picture", Record(PictureColours::Rgb, grey), false},
        {"a colour profile on a grey picture", Record(PictureColours::Grey, p3), false},
        {"a CMYK profile on a colour picture", Record(PictureColours::Rgb, cmyk), false},
        {"a colour profile on a CMYK picture", Record(PictureColours::Cmyk, p3), false},
        {"a profile of the largest size kept", Record(PictureColours::Rgb, onePastTheLimit), true},
        {"a profile over the largest size kept", Record(PictureColours::Rgb, oversized), false},
        {"half a profile", Record(PictureColours::Rgb, Bytes(p3.begin(), p3.begin() + long(p3.size() / 2))),
            false},
        {"gAMA 1/2.2", Record(PictureColours::Rgb, {}, Gamma(0.45455)), true},
        {"gAMA 1/2.2 on grey", Record(PictureColours::Grey, {}, Gamma(0.45455)), true},
        {"gAMA with sRGB", Record(PictureColours::Rgb, {}, Gamma(0.45455, true)), false},
        {"gAMA of no real picture", Record(PictureColours::Rgb, {}, Gamma(1000)), false},
        {"cHRM of sRGB's primaries",
            Record(PictureColours::Rgb, {}, Primaries(0.3127, 0.329, 0.64, 0.33, 0.3, 0.6, 0.15, 0.06)),
            false},
        {"cHRM of Display P3's primaries",
            Record(PictureColours::Rgb, {}, Primaries(0.3127, 0.329, 0.68, 0.32, 0.265, 0.69, 0.15, 0.06)),
            true},
        {"cHRM of primaries on a line",
            Record(PictureColours::Rgb, {}, Primaries(0.3, 0.3, 0.1, 0.1, 0.2, 0.2, 0.3, 0.3)), false},
        {"cHRM out of range",
            Record(PictureColours::Rgb, {}, Primaries(0.3, 0, 2, 0.3, 0.3, 0.6, 0.15, 0.06)), false},
        {"a usable profile before gAMA",
            Record(PictureColours::Rgb, ReadBytes(Colour / "srgb-built-in.icc"), Gamma(0.3)), false},
        {"gAMA after an unusable profile", Record(PictureColours::Rgb, grey, Gamma(0.3)), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ConvertsThroughProfile(c.record), c.converts);
    }
}

TEST(PictureColour, KeepsWhiteBlackAndGreyThroughAColourProfile)
{
    // Display P3 shares sRGB's white and curve: greys stay where they are (to a rounding).
    const PictureRecord record = Record(PictureColours::Rgb, ReadBytes(Colour / "display-p3.icc"));
    std::vector<std::uint32_t> pixels;
    // Each grey lands at the index equal to its level, which the checks below rely on: level 0x80
    // is pixels[0x80] = 0x808080.
    for (std::uint32_t level = 0; level < 256; ++level)
        pixels.push_back(level * 0x010101);
    pixels.push_back(0x00FF00); // pure P3 green lies outside sRGB: clipped, green still
    ConvertToSrgb(record, int(pixels.size()), 1, pixels.data(), 0);
    for (std::uint32_t level = 0; level < 256; ++level) {
        const std::uint32_t pixel = pixels[level];
        for (int shift : {16, 8, 0})
            EXPECT_NEAR(int((pixel >> shift) & 0xFF), int(level), 1) << level;
    }
    // Black and white must come out exact, without the tolerance of one unit that the greys
    // between them get.
    EXPECT_EQ(pixels[0], 0u);
    EXPECT_EQ(pixels[255], 0xFFFFFFu);
    // In linear sRGB this green comes to about 1.04, with red and blue below zero. Clipping must
    // hold it at 255; wrapping round would give a dark green or spill into the byte above.
    EXPECT_EQ(pixels[256] >> 8 & 0xFF, 0xFFu);
    EXPECT_EQ(pixels[256] >> 24, 0u);
}

TEST(PictureColour, CmykWithoutAUsableProfileTakesTheInkFormula)
{
    // Each value is the light an ink lets through; the black's light scales the others'.
    const std::uint32_t light[] = {0x00000000, 0xFFFFFFFF, 0xFF8040FF, 0xFFFFFF80, 0x80808080};
    // The black is the lowest byte. In 0xFFFFFF80 it scales 255 to 255 × 128 / 255 = 128, or 0x80;
    // in 0x80808080 it gives 128 × 128 / 255 ≈ 64, or 0x40.
    const std::uint32_t rgb[] = {0x000000, 0xFFFFFF, 0xFF8040, 0x808080, 0x404040};
    // No profile, a sound one for the wrong kind of colours, and 200 bytes that are no profile
    // must all end in the same formula.
    for (const Bytes& profile : {Bytes {}, ReadBytes(Colour / "display-p3.icc"), Bytes(200, 0)}) {
        // The conversion overwrites its input, so each profile starts from a fresh copy.
        std::vector<std::uint32_t> pixels(std::begin(light), std::end(light));
        ConvertToSrgb(Record(PictureColours::Cmyk, profile), int(pixels.size()), 1, pixels.data(), 0);
        EXPECT_EQ(pixels, std::vector<std::uint32_t>(std::begin(rgb), std::end(rgb)));
    }
}

} // namespace

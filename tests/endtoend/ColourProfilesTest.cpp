// Pictures with embedded colour profiles through the whole program. A tagged picture is framed as
// its sRGB twin is: the twin is the same picture converted to sRGB by another program (Pillow's
// ImageCms, with the same intent and black-point compensation; tests/data/colour/README.md), as
// a bitmap. Two sound conversions differ by rounding, which the saved JPEG spreads: a mean ΔE76
// below 1 over the frame below the title, and means of 16×16 blocks within 3 levels, is the
// size of it. A picture whose profile is sRGB, or cannot be used, is framed byte for byte as the
// same picture without it.
#include "support/ProgramRun.h"
#include "support/TempFolder.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace kv::test;
namespace fs = std::filesystem;

const fs::path TestData = KELVANE_TEST_DATA;
const fs::path Colour = TestData / "colour";
const fs::path CmykWithProfile = TestData
    / "external/corpus/jpeg/libjpeg-turbo-seed/testorig_rot180_cmyk_411_q50_opt_rst1B_test1icc.jpg";

// Rows from here down lie below the title bar and the JPEG blocks that share pixels with it.
constexpr int BelowTheTitle = 40;

using Bytes = std::vector<std::uint8_t>;

// Runs the program on `bytes` saved as photo.EXTENSION in a folder of its own and returns the
// saved file (empty when nothing was saved).
Bytes Framed(const Bytes& bytes, const std::string& extension)
{
    TempFolder folder, scratch;
    WriteBytes(folder / ("photo" + extension), bytes);
    const ProgramResult run
        = RunProgram({.arguments = {folder / ("photo" + extension)}, .answers = "ok"}, scratch.Path());
    EXPECT_EQ(run.exitStatus, 0);
    const fs::path saved = folder.Path() / Utf8Path("Tessaro(OS9) ～ photo.jpg");
    return fs::exists(saved) ? ReadBytes(saved) : Bytes {};
}

std::unique_ptr<kv::TBitmap> Decoded(const Bytes& jpeg)
{
    TempFolder folder;
    WriteBytes(folder / "saved.jpg", jpeg);
    return DecodeJpegFile(folder / "saved.jpg");
}

// CIE L*a*b* (D65) of an sRGB colour.
std::array<double, 3> Lab(kv::TColor colour)
{
    const auto linear = [](unsigned level) {
        const double v = level / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    const double r = linear(kv::RedOf(colour)), g = linear(kv::GreenOf(colour)),
                 b = linear(kv::BlueOf(colour));
    const double xyz[3] = {(0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047,
        0.2126 * r + 0.7152 * g + 0.0722 * b, (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883};
    double f[3];
    for (int i = 0; i < 3; ++i)
        f[i] = xyz[i] > 216.0 / 24389 ? std::cbrt(xyz[i]) : (24389.0 / 27 * xyz[i] + 16) / 116;
    return {116 * f[1] - 16, 500 * (f[0] - f[1]), 200 * (f[1] - f[2])};
}

struct Difference {
    double meanDeltaE = 0;
    double worstBlockMean = 0; // the largest difference of a 16×16 block's mean, in levels of a channel
};

// How far two saved frames lie apart below the title.
Difference Compare(const kv::TBitmap& a, const kv::TBitmap& b)
{
    EXPECT_EQ(a.Width(), b.Width());
    EXPECT_EQ(a.Height(), b.Height());
    Difference difference;
    double sum = 0;
    long long count = 0;
    for (int y = BelowTheTitle; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x) {
            const auto p = Lab(a.Pixel(x, y)), q = Lab(b.Pixel(x, y));
            sum += std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]);
            ++count;
        }
    difference.meanDeltaE = sum / double(count);
    for (int top = BelowTheTitle; top + 16 <= a.Height(); top += 16)
        for (int left = 0; left + 16 <= a.Width(); left += 16)
            for (int shift : {16, 8, 0}) {
                long long blockSum = 0;
                for (int y = top; y < top + 16; ++y)
                    for (int x = left; x < left + 16; ++x)
                        blockSum
                            += int((a.Pixel(x, y) >> shift) & 0xFF) - int((b.Pixel(x, y) >> shift) & 0xFF);
                difference.worstBlockMean
                    = std::max(difference.worstBlockMean, std::abs(double(blockSum) / 256));
            }
    return difference;
}

// The JPEG without its APP2 segments: the same picture with no profile.
Bytes WithoutProfile(const Bytes& jpeg)
{
    Bytes kept(jpeg.begin(), jpeg.begin() + 2);
    std::size_t at = 2;
    while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF && jpeg[at + 1] != 0xDA) {
        const std::size_t length = std::size_t(jpeg[at + 2]) << 8 | jpeg[at + 3];
        if (jpeg[at + 1] != 0xE2)
            kept.insert(kept.end(), jpeg.begin() + long(at), jpeg.begin() + long(at + 2 + length));
        at += 2 + length;
    }
    kept.insert(kept.end(), jpeg.begin() + long(at), jpeg.end());
    return kept;
}

// The PNG without its gAMA and cHRM chunks.
Bytes WithoutColourChunks(const Bytes& png)
{
    Bytes kept(png.begin(), png.begin() + 8);
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::size_t length
            = std::size_t(png[at]) << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3];
        const std::string type(png.begin() + long(at + 4), png.begin() + long(at + 8));
        if (type != "gAMA" && type != "cHRM")
            kept.insert(kept.end(), png.begin() + long(at), png.begin() + long(at + 12 + length));
        at += 12 + length;
    }
    return kept;
}

// The profile of a JPEG's APP2 ICC_PROFILE segments, which must come in order.
Bytes ProfileOf(const Bytes& jpeg)
{
    Bytes profile;
    for (std::size_t at = 2; at + 4 <= jpeg.size() && jpeg[at] == 0xFF && jpeg[at + 1] != 0xDA;) {
        const std::size_t length = std::size_t(jpeg[at + 2]) << 8 | jpeg[at + 3];
        if (jpeg[at + 1] == 0xE2 && length > 16)
            profile.insert(profile.end(), jpeg.begin() + long(at + 18), jpeg.begin() + long(at + 2 + length));
        at += 2 + length;
    }
    return profile;
}

// An APP2 ICC_PROFILE segment: piece `number` of `count`.
Bytes ProfileSegment(const Bytes& piece, int number, int count)
{
    const std::size_t length = 2 + 14 + piece.size();
    const std::string_view signature("ICC_PROFILE\0", 12);
    Bytes segment(2 + length);
    segment[0] = 0xFF;
    segment[1] = 0xE2;
    segment[2] = std::uint8_t(length >> 8);
    segment[3] = std::uint8_t(length);
    std::copy(signature.begin(), signature.end(), segment.begin() + 4);
    segment[16] = std::uint8_t(number);
    segment[17] = std::uint8_t(count);
    std::copy(piece.begin(), piece.end(), segment.begin() + 18);
    return segment;
}

// The JPEG with `segments` put in after its start marker.
Bytes WithSegments(const Bytes& jpeg, const std::vector<Bytes>& segments)
{
    Bytes result(jpeg.begin(), jpeg.begin() + 2);
    for (const Bytes& segment : segments)
        result.insert(result.end(), segment.begin(), segment.end());
    result.insert(result.end(), jpeg.begin() + 2, jpeg.end());
    return result;
}

// `profile` cut into `count` pieces, as segments in the order `order` gives (numbers from 1).
std::vector<Bytes> PiecesOf(const Bytes& profile, int count, const std::vector<int>& order)
{
    std::vector<Bytes> segments;
    const std::size_t size = (profile.size() + std::size_t(count) - 1) / std::size_t(count);
    for (int number : order) {
        const std::size_t begin = std::min(profile.size(), std::size_t(number - 1) * size);
        const std::size_t end = std::min(profile.size(), begin + size);
        segments.push_back(
            ProfileSegment(Bytes(profile.begin() + long(begin), profile.begin() + long(end)), number, count));
    }
    return segments;
}

TEST(ColourProfiles, TaggedPictureIsFramedAsItsSrgbTwin)
{
    const struct {
        const char* what;
        fs::path tagged;
        const char* twin;
    } cases[] = {
        {"Display P3 (whose profile calls itself sRGB)", Colour / "display-p3.jpg", "display-p3-srgb.bmp"},
        {"Adobe RGB (1998)", Colour / "adobe-rgb.jpg", "adobe-rgb-srgb.bmp"},
        {"Adobe (inverted) CMYK with a CMYK profile", CmykWithProfile, "cmyk-profile-srgb.bmp"},
        {"greyscale with a linear grey profile", Colour / "linear-grey.jpg", "linear-grey-srgb.bmp"},
        {"PNG with gAMA 1/2.2 and cHRM of Display P3", Colour / "p3-chunks.png", "p3-chunks-srgb.bmp"},
        {"grey PNG with gAMA 1", Colour / "linear-grey-chunk.png", "linear-grey-chunk-srgb.bmp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes tagged = ReadBytes(c.tagged);
        const std::string extension = c.tagged.extension().string();
        const auto framed = Decoded(Framed(tagged, extension));
        const auto twin = Decoded(Framed(ReadBytes(Colour / c.twin), ".bmp"));
        const Difference difference = Compare(*framed, *twin);
        EXPECT_LT(difference.meanDeltaE, 1.0);
        EXPECT_LE(difference.worstBlockMean, 3.0);
        // The description matters: without it the frame is far from the twin.
        const Bytes stripped = extension == ".png" ? WithoutColourChunks(tagged) : WithoutProfile(tagged);
        const auto untagged = Decoded(Framed(stripped, extension));
        EXPECT_GT(Compare(*untagged, *twin).meanDeltaE, 3.0);
    }
}

TEST(ColourProfiles, SrgbAndUnusableProfilesLeaveTheBytesAsWithout)
{
    const Bytes untagged = ReadBytes(Colour / "untagged.jpg");
    const Bytes p3 = ProfileOf(ReadBytes(Colour / "display-p3.jpg"));
    // The sRGB profile most files carry (HP's of 1998, 3144 bytes), and Little CMS's own.
    const Bytes hpSrgb = ProfileOf(ReadBytes(TestData / "external/corpus/jpeg/pillow/pil_sample_rgb.jpg"));
    ASSERT_EQ(hpSrgb.size(), 3144u);
    const Bytes builtInSrgb = ReadBytes(Colour / "srgb-built-in.icc");
    const Bytes grey = ReadBytes(Colour / "linear-grey.icc");
    Bytes garbage(600, 0x5A);
    Bytes tagsOutside = p3; // every tag said to lie far beyond the profile's end
    const std::size_t tagCount = std::size_t(p3[128]) << 24 | p3[129] << 16 | p3[130] << 8 | p3[131];
    for (std::size_t tag = 0; tag < tagCount; ++tag)
        tagsOutside[132 + 12 * tag + 4] = 0x7F;
    const struct {
        const char* what;
        std::vector<Bytes> segments;
    } cases[] = {
        {"HP's sRGB", PiecesOf(hpSrgb, 1, {1})},
        {"Little CMS's sRGB", PiecesOf(builtInSrgb, 1, {1})},
        {"a truncated Display P3 profile", PiecesOf(Bytes(p3.begin(), p3.begin() + 300), 1, {1})},
        {"one piece of two", PiecesOf(p3, 2, {1})},
        {"a piece twice", PiecesOf(p3, 2, {1, 1, 2})},
        {"a piece numbered 0", {ProfileSegment(p3, 0, 1)}},
        {"a grey profile on a colour picture", PiecesOf(grey, 1, {1})},
        {"bytes that are no profile", PiecesOf(garbage, 1, {1})},
        {"a profile whose tags lie outside it", PiecesOf(tagsOutside, 1, {1})},
    };
    const Bytes expected = Framed(untagged, ".jpg");
    ASSERT_FALSE(expected.empty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(Framed(WithSegments(untagged, c.segments), ".jpg") == expected);
    }
}

// FNV-1a, 64 bits.
std::uint64_t Fingerprint(const Bytes& bytes)
{
    std::uint64_t hash = 0xCBF29CE484222325;
    for (const std::uint8_t byte : bytes)
        hash = (hash ^ byte) * 0x100000001B3;
    return hash;
}

TEST(ColourProfiles, EverySystemSavesTheLinuxProgramsBytes)
{
    // Little CMS's 8-bit transforms are integer arithmetic on tables it computes in double
    // precision: the Windows and WebAssembly programs must save what the Linux program saves.
    const struct {
        fs::path tagged;
        std::uint64_t saved; // the Linux program's
    } cases[] = {
        {Colour / "display-p3.jpg", 0x05818047D8E18F7Fu},
        {Colour / "adobe-rgb.jpg", 0xE6D2D9720F5A8B0Du},
        {Colour / "linear-grey.jpg", 0xB87FEE03996807ECu},
        {CmykWithProfile, 0x57905BA7D97FD034u},
        {TestData / "external/corpus/jpeg/pillow/icc_profile_big.jpg", 0xB65300C3DCC897F4u},
        {TestData / "external/corpus/jpeg/libjpeg-turbo-seed/testorig_rgb_444_floatdct_q100_test3icc.jpg",
            0xA9A0600955A46D6Bu},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tagged.generic_string());
        const std::uint64_t saved = Fingerprint(Framed(ReadBytes(c.tagged), ".jpg"));
        EXPECT_EQ(saved, c.saved);
    }
}

TEST(ColourProfiles, PiecesArePutTogetherInTheirNumberedOrder)
{
    const Bytes tagged = ReadBytes(Colour / "display-p3.jpg");
    const Bytes picture = WithoutProfile(tagged);
    const Bytes profile = ProfileOf(tagged);
    const Bytes expected = Framed(tagged, ".jpg");
    EXPECT_TRUE(Framed(WithSegments(picture, PiecesOf(profile, 3, {1, 2, 3})), ".jpg") == expected);
    EXPECT_TRUE(Framed(WithSegments(picture, PiecesOf(profile, 3, {3, 1, 2})), ".jpg") == expected);
}

} // namespace

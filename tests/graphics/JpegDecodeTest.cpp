// TJPEGImage reading: pixels equal libjpeg-turbo's djpeg, a region decode equals the same part of
// a whole decode, errors at load and at the first draw, hostile sizes and the public corpus.
#include "platform/graphics/JpegDecoder.h"
#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TJPEGImage.h"
#include "platform/runtime/Exception.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/Texts.h"

#include "graphics/JpegTestTools.h"
#include "support/ExifSegment.h"

#include <jerror.h>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace kv {
namespace {

using namespace kv::test;

const std::filesystem::path Corpus = std::filesystem::path(KELVANE_TEST_DATA) / "external/corpus/jpeg";

std::string JpegErrorMessage(int code)
{
    return FormatText(Texts::JpegError, {code});
}

std::vector<std::uint8_t> CutShort(std::vector<std::uint8_t> bytes, double keptShare)
{
    bytes.resize(std::size_t(double(bytes.size()) * keptShare));
    return bytes;
}

struct Picture {
    const char* name;
    std::function<std::vector<std::uint8_t>()> bytes;
    bool hasRgbReference = true; // djpeg gives no RGB output for CMYK pictures
};

// Each row covers one way the decoder's output can depend on where a region starts or ends.
const std::vector<Picture>& Pictures()
{
    static const std::vector<Picture> pictures = {
        {"baseline 4:2:0 (testorig.jpg)", [] { return ReadBytes(Corpus / "libjpeg-turbo/testorig.jpg"); }},
        {"progressive (testimgp.jpg)", [] { return ReadBytes(Corpus / "libjpeg-turbo/testimgp.jpg"); }},
        {"greyscale (testimggray.jpg)", [] { return ReadBytes(Corpus / "libjpeg-turbo/testimggray.jpg"); }},
        {"arithmetic coding (testimgari.jpg)",
            [] { return ReadBytes(Corpus / "libjpeg-turbo/testimgari.jpg"); }},
        {"progressive cut short: block smoothing at work",
            [] { return CutShort(ReadBytes(Corpus / "libjpeg-turbo/testimgp.jpg"), 0.6); }},
        {"baseline cut short: libjpeg fills the rest",
            [] { return CutShort(ReadBytes(Corpus / "libjpeg-turbo/testorig.jpg"), 0.5); }},
        {"4:2:2, odd size", [] { return MakeJpeg({.width = 203, .height = 157, .lumaH = 2, .lumaV = 1}); }},
        {"4:4:0, odd size", [] { return MakeJpeg({.width = 203, .height = 157, .lumaH = 1, .lumaV = 2}); }},
        {"4:4:4, odd size", [] { return MakeJpeg({.width = 203, .height = 157, .lumaH = 1, .lumaV = 1}); }},
        {"4:1:1, odd size", [] { return MakeJpeg({.width = 203, .height = 157, .lumaH = 4, .lumaV = 1}); }},
        {"restart marker every MCU row",
            [] { return MakeJpeg({.width = 203, .height = 157, .restartRows = 1}); }},
        {"restart marker every 3 MCUs",
            [] { return MakeJpeg({.width = 203, .height = 157, .restartMcus = 3}); }},
        {"progressive 4:2:2 cut short",
            [] {
                return CutShort(
                    MakeJpeg({.width = 203, .height = 157, .lumaV = 1, .progressive = true}), 0.5);
            }},
        {"greyscale progressive, odd size",
            [] { return MakeJpeg({.width = 203, .height = 157, .components = 1, .progressive = true}); }},
        {"1601×1203 4:2:0", [] { return MakeJpeg({.width = 1601, .height = 1203}); }},
        {"CMYK 4:1:1 with restarts",
            [] {
                return ReadBytes(
                    Corpus / "libjpeg-turbo-seed/testorig_rot180_cmyk_411_q50_opt_rst1B_test1icc.jpg");
            },
            false},
        {"YCCK 2:1:1:2", [] { return ReadBytes(Corpus / "serenity/ycck-2112.jpg"); }, false},
    };
    return pictures;
}

std::vector<std::uint32_t> DecodeWhole(const std::vector<std::uint8_t>& bytes, int& width)
{
    TJPEGImage image;
    image.LoadFromBytes(bytes);
    width = image.Width();
    return DrawnPixels(image, {0, 0, image.Width(), image.Height()});
}

TEST(JpegDecode, WholePictureEqualsDjpegWithFloatDct)
{
    if (!ProgramAvailable("djpeg"))
        GTEST_SKIP() << "djpeg (libjpeg-turbo-progs) is not installed";
    TempFolder folder;
    for (const auto& picture : Pictures()) {
        if (!picture.hasRgbReference)
            continue;
        SCOPED_TRACE(picture.name);
        const auto bytes = picture.bytes();
        TJPEGImage image;
        image.LoadFromBytes(bytes);
        WriteBytes(folder / "in.jpg", bytes);
        // Greyscale pictures become 236-grey pictures through libjpeg's own quantizer.
        std::vector<std::string> command = {"djpeg", "-dct", "float"};
        if (ReadJpegHeader(bytes).grayscale)
            command.insert(command.end(), {"-colors", "236"});
        command.insert(
            command.end(), {"-outfile", (folder / "out.pnm").string(), (folder / "in.jpg").string()});
        const auto status = RunProgram(command);
        ASSERT_TRUE(status == 0 || status == 2) << "djpeg failed"; // 2: finished with warnings
        const auto reference = ReadPnm(ReadBytes(folder / "out.pnm"));
        ASSERT_TRUE(reference);
        ASSERT_EQ(image.Width(), reference->width);
        ASSERT_EQ(image.Height(), reference->height);
        EXPECT_TRUE(DrawnPixels(image, {0, 0, image.Width(), image.Height()}) == reference->pixels);
    }
}

// Regions whose edges fall on and beside block and MCU boundaries (multiples of 8 and 16, the
// columns just after them), odd last columns, and the picture's own edges.
std::vector<TRect> RegionsToTry(int width, int height)
{
    const int lefts[] = {0, 1, 7, 8, 15, 16, 17, 31, 32, 33, 47, 48, 64, width / 2 / 16 * 16,
        width / 2 / 16 * 16 + 1, width - 17, width - 16, width - 2};
    const int widths[] = {1, 2, 15, 16, 17, 32, 33, 50};
    const int tops[] = {0, 1, 7, 8, 9, 15, 16, 17, 31, 32, 33, height / 2, height - 17, height - 2};
    const int heights[] = {1, 2, 7, 16, 17, 33};
    std::vector<TRect> regions;
    for (int i = 0; i < 40; ++i) {
        const int left = lefts[i % std::size(lefts)];
        const int top = tops[(i * 5) % std::size(tops)];
        regions.push_back({left, top, std::min(width, left + widths[i % std::size(widths)]),
            std::min(height, top + heights[(i * 3) % std::size(heights)])});
        if (i % 4 == 3) // an inner part of the region before, served from what that draw kept
            regions.push_back({left, top, left + 1, top + 1});
    }
    regions.push_back({width - 1, height - 1, width, height});
    regions.push_back({0, height / 3, 1, height / 3 + 1}); // one column at the left edge, mid-picture
    regions.push_back({0, height - 1, width, height});
    regions.push_back({width - 1, 0, width, height});
    return regions;
}

TEST(JpegDecode, RegionEqualsTheSamePartOfAWholeDecode)
{
    for (const auto& picture : Pictures()) {
        SCOPED_TRACE(picture.name);
        const auto bytes = picture.bytes();
        int width = 0;
        const auto whole = DecodeWhole(bytes, width);
        TJPEGImage image;
        image.LoadFromBytes(bytes);
        int differing = 0;
        for (const TRect& region : RegionsToTry(image.Width(), image.Height())) {
            if (DrawnPixels(image, region) != Crop(whole, width, region) && ++differing <= 5)
                ADD_FAILURE() << "region " << region.left << "," << region.top << " to " << region.right
                              << "," << region.bottom;
        }
    }
}

// A loaded file is read again at each decode through a small buffer: its pixels must equal
// those of the same bytes held in memory, wherever the buffer's refills and skips fall.
TEST(JpegDecode, LoadedFileDecodesAsItsBytesInMemory)
{
    // Two 65 533-byte application segments after the start-of-image marker: libjpeg skips them,
    // past the end of the reading buffer. They are filled with end-of-image markers, so that a
    // skip that lands anywhere inside them ends the picture there.
    const auto withLargeSegments = [] {
        auto bytes = MakeJpeg({.width = 203, .height = 157});
        std::vector<std::uint8_t> segments;
        for (int i = 0; i < 2; ++i) {
            segments.insert(segments.end(), {0xFF, 0xEF, 0xFF, 0xFF});
            for (int j = 0; j < 65533 / 2; ++j)
                segments.insert(segments.end(), {0xFF, 0xD9});
            segments.push_back(0);
        }
        bytes.insert(bytes.begin() + 2, segments.begin(), segments.end());
        return bytes;
    };
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"1601×1203 4:2:0, larger than the buffer", MakeJpeg({.width = 1601, .height = 1203})},
        {"application segments skipped past the buffer", withLargeSegments()},
        {"baseline cut short", CutShort(MakeJpeg({.width = 1601, .height = 1203}), 0.4)},
        {"progressive cut short", CutShort(ReadBytes(Corpus / "libjpeg-turbo/testimgp.jpg"), 0.6)},
        {"greyscale", ReadBytes(Corpus / "libjpeg-turbo/testimggray.jpg")},
    };
    TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(folder / "picture.jpg", c.bytes);
        int width = 0;
        const auto whole = DecodeWhole(c.bytes, width);
        TJPEGImage image;
        image.LoadFromFile((folder / "picture.jpg").string());
        ASSERT_EQ(image.Width(), width);
        EXPECT_TRUE(image.Encode() == c.bytes) << "a loaded file is saved as it is";
        for (const TRect& region : {TRect {0, 0, image.Width(), image.Height()},
                 TRect {image.Width() / 3, image.Height() / 2, image.Width() - 5, image.Height()}}) {
            EXPECT_TRUE(DrawnPixels(image, region) == Crop(whole, width, region))
                << "region " << region.left << "," << region.top;
        }
    }
}

// The JPEG without its APP2 segments (where its colour profile is).
std::vector<std::uint8_t> WithoutApp2(const std::vector<std::uint8_t>& jpeg)
{
    std::vector<std::uint8_t> kept(jpeg.begin(), jpeg.begin() + 2);
    std::size_t at = 2;
    while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF && jpeg[at + 1] != 0xDA) {
        const std::size_t end = at + 2 + (std::size_t(jpeg[at + 2]) << 8 | jpeg[at + 3]);
        if (jpeg[at + 1] != 0xE2)
            kept.insert(kept.end(), jpeg.begin() + long(at), jpeg.begin() + long(end));
        at = end;
    }
    kept.insert(kept.end(), jpeg.begin() + long(at), jpeg.end());
    return kept;
}

TEST(JpegDecode, CmykPictureIsShownInRgb)
{
    // The same photo as testorig.jpg, turned by 180° and stored as Adobe (inverted) CMYK at a
    // lower quality: converted right, it differs from the original by a few levels on average,
    // against about 124 for the inverse. It was made by the plain ink formula, and the test
    // profile it carries says otherwise: without that, the formula must give it back.
    TJPEGImage original, cmyk;
    original.LoadFromFile((Corpus / "libjpeg-turbo/testorig.jpg").string());
    cmyk.LoadFromBytes(WithoutApp2(
        ReadBytes(Corpus / "libjpeg-turbo-seed/testorig_rot180_cmyk_411_q50_opt_rst1B_test1icc.jpg")));
    const int width = original.Width(), height = original.Height();
    ASSERT_EQ(cmyk.Width(), width);
    ASSERT_EQ(cmyk.Height(), height);
    const auto expected = DrawnPixels(original, {0, 0, width, height});
    const auto turned = DrawnPixels(cmyk, {0, 0, width, height});
    double difference = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const std::uint32_t a = expected[i], b = turned[turned.size() - 1 - i];
        difference += std::abs(int(RedOf(a)) - int(RedOf(b))) + std::abs(int(GreenOf(a)) - int(GreenOf(b)))
            + std::abs(int(BlueOf(a)) - int(BlueOf(b)));
    }
    EXPECT_LT(difference / double(expected.size() * 3), 8.0);
}

TEST(JpegDecode, ReadsTheHeadersAtLoad)
{
    const struct {
        const char* file;
        int width, height;
        bool grayscale, progressive;
    } cases[] = {
        {"libjpeg-turbo/testorig.jpg", 227, 149, false, false},
        {"libjpeg-turbo/testimgp.jpg", 227, 149, false, true},
        {"libjpeg-turbo/testimggray.jpg", 227, 149, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        TJPEGImage image;
        image.LoadFromFile((Corpus / c.file).string());
        EXPECT_EQ(image.Width(), c.width);
        EXPECT_EQ(image.Height(), c.height);
        const JpegHeader header = ReadJpegHeader(ReadOnlyFile::Open((Corpus / c.file).string()));
        EXPECT_EQ(header.width, c.width);
        EXPECT_EQ(header.height, c.height);
        EXPECT_EQ(header.grayscale, c.grayscale);
        EXPECT_EQ(header.progressive, c.progressive);
    }
}

void ExpectJpegError(int code, const std::function<void()>& action)
{
    try {
        action();
        ADD_FAILURE() << "no error raised";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), JpegErrorMessage(code)) << error.Detail();
    }
}

TEST(JpegDecode, HeaderErrorsRaiseLibjpegsMessageCodeAtLoad)
{
    TempFolder folder;
    const struct {
        const char* fault;
        std::vector<std::uint8_t> file;
        int code;
    } cases[] = {
        {"a bitmap file named .jpg", {'B', 'M', 0x3A, 0, 0, 0, 0, 0, 0, 0, 0x36, 0, 0, 0}, JERR_NO_SOI},
        {"only the start-of-image marker", {0xFF, 0xD8}, JERR_NO_IMAGE},
        {"12-bit samples", ReadBytes(Corpus / "libjpeg-turbo/testorig12.jpg"), JERR_BAD_PRECISION},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        WriteBytes(folder / "picture.jpg", c.file);
        TJPEGImage image;
        ExpectJpegError(c.code, [&] { image.LoadFromFile((folder / "picture.jpg").string()); });
    }
}

TEST(JpegDecode, MissingFileCannotBeOpened)
{
    TempFolder folder;
    const std::string name = (folder / "gone.jpg").string();
    TJPEGImage image;
    try {
        image.LoadFromFile(name);
        ADD_FAILURE() << "no error raised";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), FormatText(Texts::FileCannotOpen, {name}));
    }
}

TEST(JpegDecode, EmptyFileLoadsWithoutSizeAndItsFirstDrawFails)
{
    TempFolder folder;
    WriteBytes(folder / "empty.jpg", {});
    TJPEGImage image;
    image.LoadFromFile((folder / "empty.jpg").string());
    EXPECT_EQ(image.Width(), 0);
    EXPECT_EQ(image.Height(), 0);
    TBitmap target(4, 4);
    ExpectJpegError(JERR_INPUT_EMPTY, [&] { image.Draw(target, {0, 0}, {0, 0, 4, 4}); });
    EXPECT_NO_THROW(image.Draw(target, {0, 0}, {0, 0, 4, 4}));
}

TEST(JpegDecode, ErrorInTheDataRaisesAtTheFirstDrawAndTheNextDrawKeepsItsResult)
{
    const auto bytes = ProgressiveJpegWithBadSecondScan();
    ASSERT_FALSE(bytes.empty());

    TJPEGImage image;
    image.LoadFromBytes(bytes);
    ASSERT_EQ(image.Width(), 40);
    const TRect region {3, 2, 30, 20};
    ExpectJpegError(JERR_BAD_PROGRESSION, [&] { DrawnPixels(image, region); });
    std::vector<std::uint32_t> kept;
    ASSERT_NO_THROW(kept = DrawnPixels(image, region));
    EXPECT_TRUE(std::all_of(kept.begin(), kept.end(), [](std::uint32_t pixel) { return pixel == clBlack; }));
}

// 0 when the draw succeeds (or, where allowed, fails with the platform's exception), else 2.
int DrawCentre(const std::vector<std::uint8_t>& bytes, bool mayFail)
{
    TJPEGImage image;
    image.LoadFromBytes(bytes);
    const TRect area = TRect::FromSize((image.Width() - 587) / 2, (image.Height() - 571) / 2, 587, 571);
    try {
        DrawnPixels(image, area);
    } catch (const Exception&) {
        return mayFail ? 0 : 2;
    }
    return 0;
}

#ifndef __EMSCRIPTEN__
// Exits with DrawCentre's status, the address space limited to 1 GiB.
[[noreturn]] void DrawCentreWithLimitedMemory(const std::vector<std::uint8_t>& bytes, bool mayFail)
{
#ifndef _WIN32
    const rlimit limit {1u << 30, 1u << 30};
    setrlimit(RLIMIT_AS, &limit);
#endif
    std::exit(DrawCentre(bytes, mayFail));
}
#endif

// A header that declares a huge picture over a few bytes of data. A centred draw of the
// program's 587×571 content area must neither need a whole-picture buffer nor crash; the draw
// runs in a child process whose address space is limited to 1 GiB (WebAssembly: in the test
// program, whose memory has a ceiling of 1 GiB).
TEST(JpegDecodeDeathTest, HugeDeclaredSizeNeedsNoWholePictureBuffer)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's shadow memory does not fit in a limited address space";
#endif
    if (OnWindows)
        GTEST_SKIP() << "the address-space limit (setrlimit) is POSIX's";
    const struct {
        const char* name;
        int width, height;
        int components;
        bool progressive;
        bool mayFail; // progressive pictures need libjpeg's whole coefficient buffer
        int orientation = 1; // EXIF's: 6 turns the stored region upright through a buffer of its own
    } cases[] = {
        {"20000×15000 baseline", 20000, 15000, 3, false, false},
        {"20000×15000 baseline, stored a quarter turn (orientation 6)", 20000, 15000, 3, false, false, 6},
        {"65500×65500 baseline", 65500, 65500, 3, false, false},
        {"20000×15000 greyscale, read from the top", 20000, 15000, 1, false, false},
        {"65500×65500 progressive", 65500, 65500, 3, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto bytes
            = MakeJpeg({.width = 16, .height = 16, .components = c.components, .progressive = c.progressive});
        const std::size_t frame = FindMarker(bytes, c.progressive ? 0xC2 : 0xC0);
        ASSERT_NE(frame, std::string::npos);
        bytes[frame + 5] = std::uint8_t(c.height >> 8);
        bytes[frame + 6] = std::uint8_t(c.height);
        bytes[frame + 7] = std::uint8_t(c.width >> 8);
        bytes[frame + 8] = std::uint8_t(c.width);
        if (c.orientation != 1)
            bytes = WithApp1Segment(bytes, ExifSegment().Orientation(std::uint16_t(c.orientation)).Bytes());
#ifdef __EMSCRIPTEN__
        // No death tests under node: the draw runs here, in a test program whose memory cannot
        // grow past its ceiling (KELVANE_WEB_MEMORY_CEILING, 1 GiB).
        EXPECT_EQ(DrawCentre(bytes, c.mayFail), 0);
#else
        EXPECT_EXIT(DrawCentreWithLimitedMemory(bytes, c.mayFail), testing::ExitedWithCode(0), "");
#endif
    }
}

// Every file of the public corpus (damaged ones included) gives a picture or the platform's
// exception, never a crash. The draw is the program's: 587×571 centred, clipped to the picture.
TEST(JpegDecode, EveryCorpusFileDrawsOrRaises)
{
    int drawn = 0, failedAtLoad = 0, failedAtDraw = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Corpus)) {
        if (!entry.is_regular_file())
            continue;
        SCOPED_TRACE(entry.path().string());
        TJPEGImage image;
        try {
            image.LoadFromFile(entry.path().string());
        } catch (const Exception&) {
            ++failedAtLoad;
            continue;
        }
        const TRect area = TRect::FromSize((image.Width() - 587) / 2, (image.Height() - 571) / 2, 587, 571)
                               .Intersect({0, 0, image.Width(), image.Height()});
        try {
            DrawnPixels(image, area.IsEmpty() ? TRect {} : area);
            ++drawn;
        } catch (const Exception&) {
            ++failedAtDraw;
        }
    }
    EXPECT_GT(drawn, 100);
    std::printf(
        "corpus: %d drawn, %d failed at load, %d failed at draw\n", drawn, failedAtLoad, failedAtDraw);
}

} // namespace
} // namespace kv

// Hostile pictures drawn as the program draws them: the inputs fuzzing found (tests/data/fuzz/)
// and crafted ones that declare far more than they hold. Each gives a picture or the platform's
// error, with work and memory for what the file holds and the region drawn.
#include "graphics/JpegTestTools.h"

#include "platform/graphics/BitmapFileReader.h"
#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TCanvas.h"
#include "platform/graphics/TJPEGImage.h"
#include "platform/runtime/ErrorText.h"
#include "platform/runtime/Exception.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/Texts.h"
#include "support/BmpFile.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace kv {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

const fs::path Fixtures = fs::path(KELVANE_TEST_DATA) / "fuzz";

// A small JPEG whose frame header is made to declare `width` × `height`.
Bytes JpegDeclaring(int width, int height, int components, bool progressive)
{
    Bytes bytes
        = test::MakeJpeg({.width = 16, .height = 16, .components = components, .progressive = progressive});
    const std::size_t frame = test::FindMarker(bytes, progressive ? 0xC2 : 0xC0);
    bytes.at(frame + 5) = std::uint8_t(height >> 8);
    bytes.at(frame + 6) = std::uint8_t(height);
    bytes.at(frame + 7) = std::uint8_t(width >> 8);
    bytes.at(frame + 8) = std::uint8_t(width);
    return bytes;
}

// Loads the picture by its name's kind and draws it centred into a 587×571 content area, as the
// program's first tick does. Returns the error box's text, or "" when the picture was drawn.
std::string DrawLikeTheProgram(const std::string& name, const Bytes& bytes)
{
    try {
        std::unique_ptr<TGraphic> picture;
        if (name.ends_with(".bmp")) {
            auto bitmap = std::make_unique<TBitmap>();
            ReadBitmapFile(bytes, *bitmap);
            picture = std::move(bitmap);
        } else {
            auto jpeg = std::make_unique<TJPEGImage>();
            jpeg->LoadFromBytes(bytes);
            picture = std::move(jpeg);
        }
        TBitmap content(587, 571);
        content.Canvas().Draw((587 - picture->Width()) / 2, (571 - picture->Height()) / 2, *picture);
        return "";
    } catch (const Exception& error) {
        return ErrorBoxText(error.Message());
    }
}

TEST(HostileInput, DrawsOrRaisesThePlatformErrorWithWorkForWhatTheFileHolds)
{
    const std::string outOfMemory = ErrorBoxText(SystemErrorText(Texts::OutOfMemoryCode));
    const struct {
        const char* fault;
        std::string name;
        Bytes bytes;
        std::string error; // "" when the picture draws
    } cases[] = {
        // libjpeg needs a whole-picture coefficient buffer for pictures read in several scans;
        // one declared far beyond what the file can describe is refused before any is taken.
        {"arithmetic-coded progressive, 64032×25648 declared in 300 bytes",
            "arithmetic-progressive-declaring-64032x25648.jpg",
            test::ReadBytes(Fixtures / "jpeg/arithmetic-progressive-declaring-64032x25648.jpg"), outOfMemory},
        {"progressive colour, 65500×65500 declared", "p.jpg", JpegDeclaring(65500, 65500, 3, true),
            outOfMemory},
        {"progressive greyscale, 65500×65500 declared", "p.jpg", JpegDeclaring(65500, 65500, 1, true),
            outOfMemory},
        // Drawn centred, the largest declared bitmaps sit a thousand million pixels up and left.
        {"bitmap of 2^31 - 1 square, 32 bits", "b.bmp",
            test::BmpFile().Width(INT32_MAX).Height(INT32_MAX).BitCount(32).Pixels({1, 2, 3, 0}).Bytes(), ""},
        {"run-length coded bitmap of 2^31 - 1 square", "r.bmp",
            test::BmpFile()
                .Width(INT32_MAX)
                .Height(INT32_MAX)
                .BitCount(8)
                .Compression(1)
                .Palette({0xFF0000})
                .Pixels({2, 0, 0, 1})
                .Bytes(),
            ""},
        {"bitmap of 3000000×2000000 from the suite", "reallybig.bmp",
            test::ReadBytes(fs::path(KELVANE_TEST_DATA) / "external/bmpsuite/b/reallybig.bmp"), ""},
        // Dithered greyscale reads every row above the region; here the rows are skipped instead.
        {"greyscale, 65500×65500 declared", "g.jpg", JpegDeclaring(65500, 65500, 1, false), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        EXPECT_EQ(DrawLikeTheProgram(c.name, c.bytes), c.error);
    }
}

} // namespace
} // namespace kv

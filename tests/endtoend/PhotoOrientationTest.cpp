// A photo stored sideways with an EXIF orientation tag is framed upright by the whole program: its
// run equals, window for window and byte for byte of the saved file, the run on the same photo
// turned losslessly and stripped of its tag.
#include "support/ProgramRun.h"
#include "support/TempFolder.h"
#include "support/TraceReader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace kv::test;
namespace fs = std::filesystem;

// tests/data/orientation/README.md says how these were made.
const fs::path Photos = fs::path(KELVANE_TEST_DATA) / "orientation";

// Every window event of a run, in order, with its time: where the window was, its size, and
// whether it showed.
std::vector<std::string> WindowHistory(const Trace& trace)
{
    std::vector<std::string> history;
    for (const TraceEntry& window : trace.Events("window"))
        history.push_back(std::to_string(window.Time()) + ": " + std::to_string(window.Int("left")) + ","
            + std::to_string(window.Int("top")) + " " + std::to_string(window.Int("width")) + "x"
            + std::to_string(window.Int("height")) + " client " + std::to_string(window.Int("client_width"))
            + "x" + std::to_string(window.Int("client_height"))
            + (window.Bool("visible") ? " shown" : " hidden"));
    return history;
}

TEST(PhotoOrientation, TaggedPhotoIsFramedAsItsUprightTwin)
{
    // The tagged photos are one 128×96 picture stored as it came from the sensor; each twin is that
    // picture turned losslessly (jpegtran -perfect), 96×128. In 4:4:4 the turned picture decodes
    // to exactly the turned pixels (in 4:2:0, libjpeg's chroma upsampling rounds rows and columns
    // differently, up to 2 levels), so the two runs must save the same bytes.
    const struct {
        const char* what;
        const char* tagged;
        const char* upright;
    } cases[] = {
        {"orientation 6 (big-endian TIFF): shown a quarter turn clockwise", "photo-6.jpg",
            "photo-6-upright.jpg"},
        {"orientation 8 (little-endian TIFF): shown a quarter turn anticlockwise", "photo-8.jpg",
            "photo-8-upright.jpg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each photo under the same name in a folder of its own: the window's title shows the name.
        TempFolder tagged, upright, scratch;
        fs::copy_file(Photos / c.tagged, tagged.Path() / "photo.jpg");
        fs::copy_file(Photos / c.upright, upright.Path() / "photo.jpg");

        const ProgramResult taggedRun
            = RunProgram({.arguments = {tagged / "photo.jpg"}, .answers = "ok"}, scratch.Path());
        const ProgramResult uprightRun
            = RunProgram({.arguments = {upright / "photo.jpg"}, .answers = "ok"}, scratch.Path());

        ASSERT_EQ(taggedRun.exitStatus, 0);
        ASSERT_EQ(uprightRun.exitStatus, 0);
        // A portrait picture sizes the window width first; one lying on its side, height first.
        EXPECT_EQ(WindowHistory(taggedRun.trace), WindowHistory(uprightRun.trace));
        const auto taggedSaved = ReadBytes(tagged / "Tessaro(OS9) ～ photo.jpg");
        const auto uprightSaved = ReadBytes(upright / "Tessaro(OS9) ～ photo.jpg");
        ASSERT_FALSE(uprightSaved.empty());
        EXPECT_TRUE(taggedSaved == uprightSaved) << "the framed photo differs from its upright twin";
    }
}

} // namespace

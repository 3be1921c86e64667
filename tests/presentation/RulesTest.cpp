// The pure rules the main window applies: the entry side from the minute, the parking places, the
// square client side and the centred offset, the slide step, and the output file's name.
#include "output/Export.h"
#include "presentation/Composition.h"
#include "presentation/EntrySide.h"
#include "presentation/SlideIn.h"

#include "support/Platform.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Checks the placement, slide and naming rules by calling them directly with tables of inputs and
// worked results; no window is opened and no file is written. The rules build on one another: the
// minute gives a direction, the direction gives the parking place and the axis of the slide, and
// the slide steps toward the centred position until NextSlidePosition returns nothing. Halving
// drops the fraction toward zero throughout, and several cases have odd negative differences to
// pin that down. The file name cases are adapted to the system the test runs on.
TEST(EntrySide, MinuteHandChoosesTheSide)
{
    const struct {
        int minute;
        std::int32_t direction;
    } cases[] = {
        {0, FromTop},
        {7, FromTop},
        {8, FromRight},
        {15, FromRight},
        {22, FromRight},
        {23, FromBottom},
        {30, FromBottom},
        {37, FromBottom},
        {38, FromLeft},
        {45, FromLeft},
        {52, FromLeft},
        {53, FromTop},
        {59, FromTop},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.minute);
        EXPECT_EQ(DirectionForMinute(c.minute), c.direction);
    }
}

TEST(EntrySide, ParksOffScreenOnTheChosenSide)
{
    // The designed parking assumes a window of 600 and a distance of 620: on 1024×768 the left
    // side gives top (768 - 600) / 2 = 84 and left -620, the right side gives left 1024 + 620 =
    // 1644. The resized parking uses the real window and a gap of 20: a width of 606 gives left
    // -(606 + 20) = -626, or 1024 + 20 = 1044 on the right. In the odd cases (619 - 624) / 2 is
    // -2, not -3.
    const struct {
        const char* fault;
        std::int32_t direction;
        int screenWidth, screenHeight;
        int windowWidth, windowHeight; // 0: the designed parking
        int top, left;
    } cases[] = {
        {"designed, left", FromLeft, 1024, 768, 0, 0, 84, -620},
        {"designed, right", FromRight, 1024, 768, 0, 0, 84, 1644},
        {"designed, top", FromTop, 1024, 768, 0, 0, -620, 212},
        {"designed, bottom", FromBottom, 1024, 768, 0, 0, 1388, 212},
        {"resized, left: 20 beyond the edge", FromLeft, 1024, 768, 606, 624, 72, -626},
        {"resized, right: 20 beyond the screen's edge", FromRight, 1024, 768, 606, 624, 72, 1044},
        {"resized, right on a wide screen", FromRight, 1920, 1080, 606, 624, 228, 1940},
        {"resized, right on a 4K screen with a small window", FromRight, 3840, 2160, 36, 54, 1053, 3860},
        {"resized, top", FromTop, 1024, 768, 306, 324, -344, 359},
        {"resized, bottom: 20 beyond the screen's edge", FromBottom, 1024, 768, 606, 624, 788, 209},
        {"resized, bottom on a tall screen with a small window", FromBottom, 1024, 2160, 282, 300, 2180, 371},
        {"odd negative difference halves toward zero", FromLeft, 1024, 619, 606, 624, -2, -626},
        {"odd negative difference, designed", FromTop, 595, 768, 0, 0, -620, -2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        const ParkingPlace place = c.windowWidth == 0
            ? DesignedParking(c.direction, c.screenWidth, c.screenHeight)
            : ResizedParking(c.direction, c.screenWidth, c.screenHeight, c.windowWidth, c.windowHeight);
        EXPECT_EQ(place.top, c.top);
        EXPECT_EQ(place.left, c.left);
    }
}

TEST(Composition, SquaresTheClientAndCentresThePicture)
{
    // The side is the picture's shorter side, held between 30 and 600. For 800×600 it is 600, the
    // content area is 587×571, and the offset is (587 - 800) / 2 = -106 and (571 - 600) / 2 = -14.
    // Negative offsets mean the picture is larger than the area and is cut evenly on both sides.
    const struct {
        int width, height;
        int side;
        int x, y;
    } cases[] = {
        {800, 600, 600, -106, -14},
        {400, 300, 300, -56, -14},
        {300, 400, 300, -6, -64},
        {500, 500, 500, -6, -14},
        {2000, 1500, 600, -706, -464},
        {600, 600, 600, -6, -14},
        {599, 4000, 599, -6, -1715},
        // Below 30 the content area would have no height: the side stays at 30 (content 17×1).
        {40, 10, 30, -11, -4},
        {1, 1, 30, 8, 0},
        {29, 200, 30, -6, -99},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        const int side = ClientSideForPicture(c.width, c.height);
        EXPECT_EQ(side, c.side);
        // The content area is 13 narrower and 29 shorter than the client, so the smallest side of
        // 30 still leaves a height of 1.
        const PictureOffset offset = CentredOffset(side - 13, side - 29, c.width, c.height);
        EXPECT_EQ(offset.x, c.x);
        EXPECT_EQ(offset.y, c.y);
    }
}

TEST(SlideIn, StepsTowardTheCentreOnTheEntrySidesAxisUntilReachedOrPassed)
{
    // (1024 - 306) / 2 = 359 and (768 - 324) / 2 = 222; the slide cases below are laid around this
    // point.
    const WindowPosition centre = CentredPosition(1024, 768, 306, 324);
    EXPECT_EQ(centre.left, 359);
    EXPECT_EQ(centre.top, 222);
    EXPECT_EQ(CentredPosition(595, 768, 606, 624).left, -5) << "halves toward zero";

    // A step is 32 pixels along the entry axis and is not shortened at the end: from 358 it goes
    // to 390, past the centre at 359. The other coordinate is neither checked nor corrected, so a
    // window from the top with left 0 keeps that 0.
    const struct {
        const char* fault;
        std::int32_t direction;
        int left, top;
        std::optional<WindowPosition> next;
    } cases[] = {
        {"left: moves right", FromLeft, -326, 222, WindowPosition {-294, 222}},
        {"left: the last step overshoots", FromLeft, 358, 222, WindowPosition {390, 222}},
        {"left: at the centre it stops", FromLeft, 359, 222, std::nullopt},
        {"right: moves left", FromRight, 926, 222, WindowPosition {894, 222}},
        {"right: past the centre it stops", FromRight, 350, 222, std::nullopt},
        {"top: moves down, left untouched", FromTop, 0, -344, WindowPosition {0, -312}},
        {"top: at the centre it stops", FromTop, 359, 222, std::nullopt},
        {"bottom: moves up", FromBottom, 359, 944, WindowPosition {359, 912}},
        {"bottom: above the centre it stops", FromBottom, 359, 200, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        const std::optional<WindowPosition> next = NextSlidePosition(c.direction, {c.left, c.top}, centre);
        // Must stop the test on a mismatch, because c.next is dereferenced below whenever next has
        // a value.
        ASSERT_EQ(next.has_value(), c.next.has_value());
        if (next) {
            EXPECT_EQ(next->left, c.next->left);
            EXPECT_EQ(next->top, c.next->top);
        }
    }
}

// A POSIX path in the running system's spelling: on Windows the root becomes drive C: and every
// "/" a "\\".
std::string SystemPath(std::string_view posixPath)
{
    if (!kv::test::OnWindows)
        return std::string(posixPath);
    // Just a leading root gets the drive. A relative name stays relative, and in a joined pair of
    // paths the second one begins with a bare backslash.
    std::string path = posixPath.starts_with('/') ? "C:" : "";
    // Going byte by byte is fine for UTF-8 names, since the byte of "/" never occurs inside a
    // multi-byte character.
    for (const char character : posixPath)
        path += character == '/' ? '\\' : character;
    return path;
}

TEST(Export, OutputNameSitsBesideTheSource)
{
    // FilePath is the arguments joined, each followed by one space.
    struct Case {
        std::string filePath;
        std::string output;
    };
    // The name starts after the last separator, and its extension, with the trailing space, gives
    // way to ".jpg". "README " has no extension, so it keeps its space and becomes "README .jpg";
    // the dot in "/my.pics" belongs to a folder and does not count. Of two joined paths, the last
    // separator decides, so everything before "b.jpg" is taken as the folder.
    std::vector<Case> cases;
    for (const auto& [filePath, output] : std::initializer_list<std::pair<const char*, const char*>> {
             {"/pics/cat.jpg ", "/pics/Tessaro(OS9) ～ cat.jpg"},
             {"/pics/cat.BMP ", "/pics/Tessaro(OS9) ～ cat.jpg"},
             {"/pics/photo.JPEG ", "/pics/Tessaro(OS9) ～ photo.jpg"},
             {"/cat.jpg ", "/Tessaro(OS9) ～ cat.jpg"},
             {"cat.jpg ", "Tessaro(OS9) ～ cat.jpg"},
             {"/pics/README ", "/pics/Tessaro(OS9) ～ README .jpg"},
             {"/my.pics/README ", "/my.pics/Tessaro(OS9) ～ README .jpg"},
             {"/pics/cat.png ", "/pics/Tessaro(OS9) ～ cat.jpg"},
             {"/pics/a.jpg /pics/b.jpg ", "/pics/a.jpg /pics/Tessaro(OS9) ～ b.jpg"},
             {"/pics/Tessaro(OS9) ～ cat.jpg ", "/pics/Tessaro(OS9) ～ Tessaro(OS9) ～ cat.jpg"},
             {"/My Pictures/cat.JPG ", "/My Pictures/Tessaro(OS9) ～ cat.jpg"},
             {"/写真/表.jpg ", "/写真/Tessaro(OS9) ～ 表.jpg"},
         })
        cases.push_back({SystemPath(filePath), SystemPath(output)});
    if (kv::test::OnWindows) {
        // Here a backslash, a slash and a drive's colon each end the folder part. "D:cat.jpeg" has
        // no slash at all, so its name begins after the colon.
        cases.insert(cases.end(),
            {
                {"\\\\server\\share\\写真\\表.jpg ", "\\\\server\\share\\写真\\Tessaro(OS9) ～ 表.jpg"},
                {"D:cat.jpeg ", "D:Tessaro(OS9) ～ cat.jpg"},
                {"D:\\a/b.jpg ", "D:\\a/Tessaro(OS9) ～ b.jpg"}, // "/" separates folders too
                {"C:/pics/a.jpg ", "C:/pics/Tessaro(OS9) ～ a.jpg"}, // as PowerShell and Git Bash pass it
            });
    } else {
        // Elsewhere a backslash and a colon are ordinary characters of a file name, so the name
        // here is "a\b:c.jpg" as a whole.
        cases.push_back({"/a\\b:c.jpg ", "/Tessaro(OS9) ～ a\\b:c.jpg"});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filePath);
        EXPECT_EQ(OutputFileName(c.filePath), c.output);
    }
}

} // namespace

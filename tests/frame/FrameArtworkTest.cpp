// Tests of the frame bitmaps: the stored files, their pixels by the artwork rules, and the frame
// they make when tiled into a client area the way the main window lays them out.
#include "frame/FrameArtwork.h"
#include "support/ExpectedFrame.h"

#include "platform/graphics/BitmapFileReader.h"
#include "platform/graphics/TBitmap.h"
#include "platform/graphics/Types.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

namespace {

// The palette, written out here so that a wrong entry in the program's table shows.
constexpr kv::TColor Outline = 0x0E0A01;
constexpr kv::TColor BoxLine = 0x211D14;
constexpr kv::TColor DropShadow = 0x343027;
constexpr kv::TColor DarkGrey = 0x7A766D;
constexpr kv::TColor Shadow = 0x8A867D;
constexpr kv::TColor MidGrey = 0xA39F96;
constexpr kv::TColor Silver = 0xB2AEA5;
constexpr kv::TColor Face = 0xC3BFB6;
constexpr kv::TColor PaleGrey = 0xD2CEC5;
constexpr kv::TColor Light = 0xE2DED5;
constexpr kv::TColor Highlight = 0xF0ECE3;
constexpr kv::TColor Bright = 0xFFFBF2;
// Differs from full white only in its lowest byte. Among the single pixels listed further down,
// only the collapse box's relief expects it, so it must not be merged with Bright.
constexpr kv::TColor NearWhite = 0xFFFFFE;

// Used in two directions: a piece may contain no colour outside this set, and together the pieces
// must use all thirteen, so a superfluous entry fails as well.
const std::set<kv::TColor> Palette = {Outline, BoxLine, DropShadow, DarkGrey, Shadow, MidGrey, Silver, Face,
    PaleGrey, Light, Highlight, Bright, NearWhite};
// Seven steps from dark to light. The close box test indexes it with (i + j) / 2 for i and j from
// 0 to 6, which gives exactly 0 to 6.
constexpr kv::TColor Ramp[] = {DarkGrey, Shadow, MidGrey, Silver, Face, PaleGrey, Light};

// A decoded piece with its pixels row by row, top row first, so tests can name them by the
// coordinates of the drawing.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<kv::TColor> pixels;

    // There is no range check: x must lie below width and y below height, and an x past the edge
    // would read from the next row. In a picture 38 wide, (7, 6) is entry 6 * 38 + 7 = 235.
    kv::TColor At(int x, int y) const { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};

// Puts the little-endian number together byte by byte, so the result does not depend on the
// machine's own byte order or on alignment. The bytes 2E 0A 00 00 give 46 + 10 * 256 = 2606. The
// caller makes sure that four bytes follow the offset.
std::uint32_t U32At(const std::vector<std::uint8_t>& file, std::size_t offset)
{
    // Each byte is widened to unsigned before it is shifted; otherwise the shift by 24 would work
    // on a signed int and could reach its sign bit.
    return std::uint32_t(file[offset]) | std::uint32_t(file[offset + 1]) << 8
        | std::uint32_t(file[offset + 2]) << 16 | std::uint32_t(file[offset + 3]) << 24;
}

std::uint16_t U16At(const std::vector<std::uint8_t>& file, std::size_t offset)
{
    return std::uint16_t(file[offset] | file[offset + 1] << 8);
}

// The piece as the platform reads it back from its bitmap file.
Picture Decode(const std::vector<std::uint8_t>& file)
{
    kv::TBitmap bitmap;
    kv::ReadBitmapFile(file, bitmap);
    Picture picture {bitmap.Width(), bitmap.Height(), {}};
    picture.pixels.reserve(std::size_t(picture.width) * std::size_t(picture.height));
    // Rows outside, columns inside: this has to match the index formula in Picture::At.
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x)
            picture.pixels.push_back(bitmap.Pixel(x, y));
    }
    return picture;
}

Picture DecodePiece(FramePiece piece)
{
    return Decode(FramePieceBitmapFile(piece));
}

// The expected sizes follow from the format: 54 bytes of headers plus the rows, each padded to a
// multiple of four bytes. For the title bar's left end, 38 * 3 = 114 is padded to 116, and 116 *
// 22 + 54 = 2606.
TEST(FrameArtwork, StoresEachPieceAsA24BitBottomUpBitmapFile)
{
    const struct {
        FramePiece piece;
        std::uint32_t width;
        std::uint32_t height;
        std::size_t fileSize;
    } cases[] = {
        {FramePiece::TitleLeft, 38, 22, 2606},
        {FramePiece::TitleRight, 55, 22, 3750},
        {FramePiece::BottomLeftCorner, 6, 7, 194},
        {FramePiece::BottomRightCorner, 7, 7, 222},
        {FramePiece::LeftBorder, 6, 75, 1554},
        {FramePiece::TitleMiddle, 9, 22, 670},
        {FramePiece::BottomBorder, 150, 7, 3218},
        {FramePiece::RightBorder, 7, 75, 1854},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(FramePieceComponentName(c.piece));
        const std::vector<std::uint8_t> file = FramePieceBitmapFile(c.piece);
        // Stops the test on a wrong size, because the reads below use fixed offsets and the
        // padding loop relies on this length.
        ASSERT_EQ(file.size(), c.fileSize);
        EXPECT_EQ(file[0], 'B');
        EXPECT_EQ(file[1], 'M');
        EXPECT_EQ(U32At(file, 2), c.fileSize);
        EXPECT_EQ(U32At(file, 6), 0u); // both reserved words
        EXPECT_EQ(U32At(file, 10), 54u); // pixels right after the headers, no colour table
        // The size of the information header, which together with the 14 bytes of the file header
        // makes the 54 above.
        EXPECT_EQ(U32At(file, 14), 40u);
        EXPECT_EQ(U32At(file, 18), c.width);
        EXPECT_EQ(U32At(file, 22), c.height); // positive: bottom row first
        // One colour plane, then 24 bits for each pixel.
        EXPECT_EQ(U16At(file, 26), 1u);
        EXPECT_EQ(U16At(file, 28), 24u);
        // No compression, followed by the size of the pixel data alone.
        EXPECT_EQ(U32At(file, 30), 0u);
        EXPECT_EQ(U32At(file, 34), c.fileSize - 54);
        // Horizontal and vertical resolution in pixels per metre.
        EXPECT_EQ(U32At(file, 38), 3779u);
        EXPECT_EQ(U32At(file, 42), 3779u);
        // Both colour counts are zero, as there is no colour table.
        EXPECT_EQ(U32At(file, 46), 0u);
        EXPECT_EQ(U32At(file, 50), 0u);

        // Dividing the pixel data by the rows gives the padded row length, 2552 / 22 = 116 for the
        // title bar's left end, so the loop below checks bytes 114 and 115 of each row.
        const std::size_t rowStride = (c.fileSize - 54) / c.height;
        for (std::size_t row = 0; row < c.height; ++row) {
            for (std::size_t pad = c.width * 3; pad < rowStride; ++pad)
                EXPECT_EQ(file[54 + row * rowStride + pad], 0) << "row padding must be zero bytes";
        }
    }
}

TEST(FrameArtwork, FindsEachPieceByItsResourceName)
{
    // Goes through the program's own table, so a piece added there is checked here without a
    // change to the test.
    for (const auto& info : FramePieces) {
        SCOPED_TRACE(info.component);
        const auto file = FramePieceBitmapFileByName(info.resourceName);
        // The next line dereferences the optional, so a name that is not found has to end the test
        // here.
        ASSERT_TRUE(file.has_value());
        EXPECT_EQ(*file, FramePieceBitmapFile(info.piece));
        // A separate lookup: it takes the component name instead of the resource name and gives
        // the piece, not its file.
        EXPECT_EQ(FramePieceByComponentName(info.component), info.piece);
    }
    // An unknown name is answered with an empty optional, not with some default piece.
    EXPECT_FALSE(FramePieceBitmapFileByName("FRAME_NO_SUCH_PIECE").has_value());
    EXPECT_FALSE(FramePieceBitmapFileByName("").has_value());
    EXPECT_FALSE(FramePieceByComponentName("Image2").has_value());
}

TEST(FrameArtwork, EveryPieceUsesOnlyThePaletteColours)
{
    const struct {
        FramePiece piece;
        int width;
        int height;
    } cases[] = {
        {FramePiece::TitleLeft, 38, 22},
        {FramePiece::TitleRight, 55, 22},
        {FramePiece::BottomLeftCorner, 6, 7},
        {FramePiece::BottomRightCorner, 7, 7},
        {FramePiece::LeftBorder, 6, 75},
        {FramePiece::TitleMiddle, 9, 22},
        {FramePiece::BottomBorder, 150, 7},
        {FramePiece::RightBorder, 7, 75},
    };
    // Collected over all the pieces, since no single piece has to contain the whole palette.
    std::set<kv::TColor> used;
    for (const auto& c : cases) {
        SCOPED_TRACE(FramePieceComponentName(c.piece));
        const Picture picture = DecodePiece(c.piece);
        // The sizes are checked on the decoded picture here; the file test above checks them in
        // the header.
        EXPECT_EQ(picture.width, c.width);
        EXPECT_EQ(picture.height, c.height);
        for (const kv::TColor color : picture.pixels) {
            EXPECT_TRUE(Palette.contains(color)) << std::hex << color;
            used.insert(color);
        }
    }
    // Comparing the sets catches the opposite fault to the loop: a palette colour that no piece
    // draws any more.
    EXPECT_EQ(used, Palette) << "every palette colour is used somewhere";
}

TEST(FrameArtwork, TitleMiddleHasUniformRows)
{
    // Starts with the face in all 22 rows, then replaces the two outline rows, the highlight and
    // the shade. Each row has one colour across its whole width, so copies of the piece can stand
    // side by side without a visible joint.
    std::vector<kv::TColor> rowColors(22, Face);
    rowColors[0] = Outline;
    rowColors[1] = Highlight;
    rowColors[20] = Shadow;
    rowColors[21] = Outline;
    const Picture middle = DecodePiece(FramePiece::TitleMiddle);
    for (int y = 0; y < middle.height; ++y) {
        for (int x = 0; x < middle.width; ++x)
            EXPECT_EQ(middle.At(x, y), rowColors[std::size_t(y)]) << "column " << x << ", row " << y;
    }
}

TEST(FrameArtwork, CloseBoxFollowsTheBoxRule)
{
    // The close box sits at (4, 4) in the title bar's left end and covers 13 × 13 pixels.
    const Picture left = DecodePiece(FramePiece::TitleLeft);
    // The ramp fills 7 × 7 pixels from (7, 7) and gets lighter towards the bottom right, with two
    // neighbouring diagonals sharing a step. For i = 3 and j = 2, 5 / 2 is 2, so the pixel at (10,
    // 9) is MidGrey.
    for (int j = 0; j < 7; ++j) {
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(left.At(7 + i, 7 + j), Ramp[(i + j) / 2]) << "ramp pixel " << i << ", " << j;
    }
    // Runs from 4 to 15 only, so the recess stops one pixel short of the far corners at (16, 4)
    // and (4, 16), which are checked at the end.
    for (int k = 0; k < 12; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(left.At(4 + k, 4), DarkGrey); // recess, top
        EXPECT_EQ(left.At(4, 4 + k), DarkGrey); // recess, left
    }
    // The box's line is a square from 5 to 15 in both directions, and the relief lies just outside
    // it in row and column 16.
    for (int k = 1; k <= 11; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(left.At(4 + k, 5), BoxLine);
        EXPECT_EQ(left.At(4 + k, 15), BoxLine);
        EXPECT_EQ(left.At(5, 4 + k), BoxLine);
        EXPECT_EQ(left.At(15, 4 + k), BoxLine);
        EXPECT_EQ(left.At(4 + k, 16), Highlight); // relief below
        EXPECT_EQ(left.At(16, 4 + k), Highlight); // relief to the right
    }
    // The loop above ends at 15, so the corner where the two relief lines meet needs its own
    // check.
    EXPECT_EQ(left.At(16, 16), Highlight);
    // Between the box's line and the ramp lies a ring one pixel wide: bright at its top left
    // corner, light along the top and left, dark along the right and bottom. Only the ends of
    // those runs are checked.
    EXPECT_EQ(left.At(6, 6), Bright);
    EXPECT_EQ(left.At(7, 6), Light);
    EXPECT_EQ(left.At(14, 6), Light);
    EXPECT_EQ(left.At(6, 14), Light);
    EXPECT_EQ(left.At(14, 7), DarkGrey);
    EXPECT_EQ(left.At(7, 14), DarkGrey);
    // The two corners that no step reaches keep the face.
    EXPECT_EQ(left.At(16, 4), Face);
    EXPECT_EQ(left.At(4, 16), Face);
}

// Many cases come in pairs on either side of a boundary, so a line one pixel too long or too short
// fails. The zoom box is the close box moved 17 columns to the right and the collapse box is moved
// 33, so the ramp rule above applies there too: (41, 10) in the right end is i = 1, j = 3, step 2,
// MidGrey.
TEST(FrameArtwork, DrawsThePixelsTheRulesGive)
{
    const struct {
        const char* what;
        FramePiece piece;
        int x;
        int y;
        kv::TColor color;
    } cases[] = {
        {"left end: outer outline down column 0", FramePiece::TitleLeft, 0, 21, Outline},
        {"left end: highlight down column 1", FramePiece::TitleLeft, 1, 21, Highlight},
        {"left end: face above the left border's face", FramePiece::TitleLeft, 3, 21, Face},
        {"left end: shade turns down at column 4", FramePiece::TitleLeft, 4, 21, Shadow},
        {"left end: content line starts at column 5", FramePiece::TitleLeft, 5, 21, Outline},
        {"left end: no shade left of column 4", FramePiece::TitleLeft, 3, 20, Face},
        {"left end: first light pinstripe", FramePiece::TitleLeft, 21, 4, Light},
        {"left end: last light pinstripe", FramePiece::TitleLeft, 36, 14, Light},
        {"left end: light stripes stop a column short", FramePiece::TitleLeft, 37, 4, Face},
        {"left end: dark stripe starts a column in", FramePiece::TitleLeft, 21, 5, Face},
        {"left end: dark stripe", FramePiece::TitleLeft, 22, 5, DarkGrey},
        {"left end: last dark stripe reaches the edge", FramePiece::TitleLeft, 37, 15, DarkGrey},
        {"left end: no stripe below row 15", FramePiece::TitleLeft, 30, 16, Face},

        {"right end: outermost column in the title bar", FramePiece::TitleRight, 54, 0, DropShadow},
        {"right end: outermost column above the border", FramePiece::TitleRight, 54, 20, DropShadow},
        {"right end: outermost column meets the border", FramePiece::TitleRight, 54, 21, Outline},
        {"right end: top outline stops at column 53", FramePiece::TitleRight, 53, 0, Outline},
        {"right end: right outline", FramePiece::TitleRight, 53, 21, Outline},
        {"right end: highlight row reaches column 52", FramePiece::TitleRight, 52, 1, Highlight},
        {"right end: shade down column 52", FramePiece::TitleRight, 52, 2, Shadow},
        {"right end: shade row ends at column 49", FramePiece::TitleRight, 49, 20, Shadow},
        {"right end: face after the shade row", FramePiece::TitleRight, 50, 20, Face},
        {"right end: content line ends at column 48", FramePiece::TitleRight, 48, 21, Outline},
        {"right end: border highlight starts at row 21", FramePiece::TitleRight, 49, 21, Highlight},
        {"right end: border face starts at row 21", FramePiece::TitleRight, 51, 21, Face},
        {"right end: pinstripes start at column 0", FramePiece::TitleRight, 0, 4, Light},
        {"right end: dark stripe ends at column 16", FramePiece::TitleRight, 16, 15, DarkGrey},
        {"right end: nothing between stripes and zoom box", FramePiece::TitleRight, 17, 15, Face},
        {"zoom box: recess", FramePiece::TitleRight, 21, 4, DarkGrey},
        {"zoom box: small square, right side", FramePiece::TitleRight, 28, 8, BoxLine},
        {"zoom box: small square, bottom side", FramePiece::TitleRight, 25, 11, BoxLine},
        {"zoom box: ramp inside the small square", FramePiece::TitleRight, 25, 8, Shadow},
        {"zoom box: ramp outside the small square", FramePiece::TitleRight, 30, 13, Light},
        {"zoom box: relief to the right", FramePiece::TitleRight, 33, 10, Highlight},
        {"collapse box: upper bar", FramePiece::TitleRight, 40, 9, BoxLine},
        {"collapse box: lower bar", FramePiece::TitleRight, 44, 11, BoxLine},
        {"collapse box: bars cover the ramp", FramePiece::TitleRight, 42, 9, BoxLine},
        {"collapse box: ramp between the bars", FramePiece::TitleRight, 41, 10, MidGrey},
        {"collapse box: relief to the right", FramePiece::TitleRight, 49, 10, NearWhite},
        {"collapse box: relief corner", FramePiece::TitleRight, 49, 16, NearWhite},
        {"collapse box: relief below", FramePiece::TitleRight, 45, 16, Highlight},

        {"left border: above the mark", FramePiece::LeftBorder, 1, 59, Highlight},
        {"left border: mark row 60", FramePiece::LeftBorder, 1, 60, DarkGrey},
        {"left border: mark row 60, face column", FramePiece::LeftBorder, 2, 60, Shadow},
        {"left border: mark row 60, shade column", FramePiece::LeftBorder, 4, 60, DarkGrey},
        {"left border: mark row 61", FramePiece::LeftBorder, 3, 61, Highlight},
        {"left border: content line through the mark", FramePiece::LeftBorder, 5, 60, Outline},
        {"left border: below the mark", FramePiece::LeftBorder, 2, 62, Face},

        {"right border: outermost column above the mark", FramePiece::RightBorder, 6, 59, Outline},
        {"right border: outermost column from the mark", FramePiece::RightBorder, 6, 60, DropShadow},
        {"right border: lit line above the mark", FramePiece::RightBorder, 1, 59, Highlight},
        {"right border: lit line turns bright", FramePiece::RightBorder, 1, 60, Bright},
        {"right border: mark row 60", FramePiece::RightBorder, 3, 60, Shadow},
        {"right border: mark row 61", FramePiece::RightBorder, 2, 61, Highlight},
        {"right border: bottom row", FramePiece::RightBorder, 1, 74, Bright},

        {"bottom border: left mark column 14", FramePiece::BottomBorder, 14, 1, Shadow},
        {"bottom border: left mark column 14, shade row", FramePiece::BottomBorder, 14, 4, Shadow},
        {"bottom border: left mark column 15", FramePiece::BottomBorder, 15, 3, Highlight},
        {"bottom border: highlight before the right end", FramePiece::BottomBorder, 134, 1, Highlight},
        {"bottom border: right end lit bright", FramePiece::BottomBorder, 135, 1, Bright},
        {"bottom border: right mark column 136", FramePiece::BottomBorder, 136, 2, DarkGrey},
        {"bottom border: right mark column 137", FramePiece::BottomBorder, 137, 4, Highlight},
        {"bottom border: outline under the marks", FramePiece::BottomBorder, 136, 5, Outline},
        {"bottom border: drop shadow", FramePiece::BottomBorder, 149, 6, DropShadow},

        {"bottom-left: highlight turns the corner", FramePiece::BottomLeftCorner, 5, 1, Highlight},
        {"bottom-left: face turns the corner", FramePiece::BottomLeftCorner, 5, 3, Face},
        {"bottom-left: shade runs along", FramePiece::BottomLeftCorner, 2, 4, Shadow},
        {"bottom-left: outline under the lit column", FramePiece::BottomLeftCorner, 2, 6, Outline},
        {"bottom-left: drop shadow starts at column 3", FramePiece::BottomLeftCorner, 3, 6, DropShadow},

        {"bottom-right: content line corner", FramePiece::BottomRightCorner, 0, 0, Outline},
        {"bottom-right: bright turns the corner", FramePiece::BottomRightCorner, 0, 1, Bright},
        {"bottom-right: shade turns the corner", FramePiece::BottomRightCorner, 0, 4, Shadow},
        {"bottom-right: shade column", FramePiece::BottomRightCorner, 4, 2, Shadow},
        {"bottom-right: outer outline", FramePiece::BottomRightCorner, 5, 5, Outline},
        {"bottom-right: drop shadow, right", FramePiece::BottomRightCorner, 6, 0, DropShadow},
        {"bottom-right: drop shadow, bottom", FramePiece::BottomRightCorner, 0, 6, DropShadow},
    };
    // Has to stay in the order of the FramePiece values, because the loop below uses the piece
    // itself as the index. A changed order would compare pixels of the wrong picture, or read
    // outside a smaller one.
    const Picture pieces[] = {
        DecodePiece(FramePiece::TitleLeft),
        DecodePiece(FramePiece::TitleRight),
        DecodePiece(FramePiece::BottomLeftCorner),
        DecodePiece(FramePiece::BottomRightCorner),
        DecodePiece(FramePiece::LeftBorder),
        DecodePiece(FramePiece::TitleMiddle),
        DecodePiece(FramePiece::BottomBorder),
        DecodePiece(FramePiece::RightBorder),
    };
    for (const auto& c : cases) {
        const Picture& picture = pieces[std::size_t(c.piece)];
        // The loop has no trace scope, so the message itself has to name the rule, the piece and
        // the pixel.
        EXPECT_EQ(picture.At(c.x, c.y), c.color)
            << c.what << " (" << FramePieceComponentName(c.piece) << " at " << c.x << ", " << c.y << ")";
    }
}

// The frame's own edge cases, at the design size and at a smaller square.
class AssembledFrame : public testing::TestWithParam<int> { };

// Follows the content line around all four sides of the finished frame. It starts at column 5 and
// row 21, the last column and row of the left border and the title bar, so every piece that draws
// a part of the line is included.
TEST_P(AssembledFrame, LineAroundTheContentAreaIsUnbroken)
{
    const int size = GetParam();
    const auto frame = kv::test::ExpectedFrame(size, size);
    // The right border is 7 wide and the bottom border 7 high, and the content line is the first
    // column or row of each. For a size of 600 that is 593, and for 300 it is 293.
    const int last = size - 7; // the content line's far row and column
    for (int k = 5; k <= last; ++k) {
        EXPECT_EQ(frame->Pixel(k, 21), Outline) << "top, column " << k;
        EXPECT_EQ(frame->Pixel(k, last), Outline) << "bottom, column " << k;
    }
    // The side lines start at row 21, where the top line runs, so the corners are checked from
    // both directions.
    for (int k = 21; k <= last; ++k) {
        EXPECT_EQ(frame->Pixel(5, k), Outline) << "left, row " << k;
        EXPECT_EQ(frame->Pixel(last, k), Outline) << "right, row " << k;
    }
}

// The band's first row is searched for rather than written down, because stretching the side
// borders moves it with the frame's size. The row found then decides which colour is expected in
// the last column.
TEST_P(AssembledFrame, OutermostRightColumnChangesToDropShadowAtTheMarks)
{
    const int size = GetParam();
    const auto frame = kv::test::ExpectedFrame(size, size);
    // The marks band begins where the right border's face column first shows the mark's shade.
    int band = 22;
    // Column size - 5 is column 2 of the right border. Without a mark the search runs on to
    // `size`, or stops in the bottom corner's shade, and the check below fails in both cases.
    while (band < size && frame->Pixel(size - 5, band) != Shadow)
        ++band;
    ASSERT_LT(band, size - 7) << "the side marks survive stretching";
    // The tolerance allows for rounding in the stretch: rows 468 to 492 at size 600, and 234 to
    // 246 at size 300.
    EXPECT_NEAR(double(band) / size, 0.8, 0.02) << "about four fifths of the way down";
    EXPECT_EQ(frame->Pixel(1, band), DarkGrey) << "both side marks begin on the same row";

    for (int y = 0; y < size; ++y) {
        // Three stretches from top to bottom: drop shadow beside the title bar down to row 20,
        // outline from row 21 to just above the band, and drop shadow again from the band to the
        // bottom edge.
        const kv::TColor expected = y <= 20 || y >= band ? DropShadow : Outline;
        EXPECT_EQ(frame->Pixel(size - 1, y), expected) << "row " << y;
    }
}

// The change at column 3 lies inside the bottom-left corner piece. The bottom border and the right
// corner carry the drop shadow on to the last column.
TEST_P(AssembledFrame, BottomRowIsOutlineThenDropShadow)
{
    const int size = GetParam();
    const auto frame = kv::test::ExpectedFrame(size, size);
    for (int x = 0; x < size; ++x)
        EXPECT_EQ(frame->Pixel(x, size - 1), x < 3 ? Outline : DropShadow) << "column " << x;
}

// Where two pieces meet, the lines across the border run on: the pixels on both sides of a
// seam are the same, except where the title bar's pinstripes stop at the ends.
TEST_P(AssembledFrame, LinesContinueAcrossEverySeam)
{
    const int size = GetParam();
    const auto frame = kv::test::ExpectedFrame(size, size);
    // The positions come from the sizes of the pieces: the title bar is 22 high, its ends are 38
    // and 55 wide, the left border is 6 wide, and the right and bottom borders take 7. Those on
    // the right and at the bottom are counted from `size`, so the table fits every frame size
    // tested.
    const struct {
        const char* seam;
        bool vertical; // a vertical seam lies between columns `at` − 1 and `at`, crossed by rows
        int at;
        int from;
        int to; // inclusive, along the seam
        bool pinstripesStop; // rows 4 to 15 differ: the pinstripes end here
    } seams[] = {
        {"title bar over the left border", false, 22, 0, 5, false},
        {"title bar over the right border", false, 22, size - 7, size - 1, false},
        {"left border over its corner", false, size - 7, 0, 5, false},
        {"right border over its corner", false, size - 7, size - 7, size - 1, false},
        {"bottom-left corner beside the bottom border", true, 6, size - 7, size - 1, false},
        {"bottom border beside the bottom-right corner", true, size - 7, size - 7, size - 1, false},
        {"title bar left end beside the middle", true, 38, 0, 21, true},
        {"title bar middle beside the right end", true, size - 55, 0, 21, true},
    };
    for (const auto& s : seams) {
        SCOPED_TRACE(s.seam);
        for (int k = s.from; k <= s.to; ++k) {
            // Only the rows with pinstripes are left out; the outline, highlight, face and shade
            // rows above and below them still have to run on across the seam.
            if (s.pinstripesStop && k >= 4 && k <= 15)
                continue;
            // `at` is a column for a vertical seam and a row for a horizontal one, so the
            // coordinates change places. The first seam at k = 0 compares (0, 21) with (0, 22).
            const kv::TColor before = s.vertical ? frame->Pixel(s.at - 1, k) : frame->Pixel(k, s.at - 1);
            const kv::TColor after = s.vertical ? frame->Pixel(s.at, k) : frame->Pixel(k, s.at);
            EXPECT_EQ(before, after) << "at " << k;
        }
    }
}

// Each TEST_P above runs once for each size. The value serves as both width and height, so only
// square frames are covered here.
INSTANTIATE_TEST_SUITE_P(ClientSizes, AssembledFrame, testing::Values(600, 300));

} // namespace

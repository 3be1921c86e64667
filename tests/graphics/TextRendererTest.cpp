// Label text: placement, '&' prefixes, tabs, clipping, bold and monochrome output of
// DrawLabelText, and TextWidth agreeing with what is drawn.
#include "platform/graphics/TextRenderer.h"

#include "platform/graphics/FontResolver.h"
#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TCanvas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv {
namespace {

// Draws short labels into a small bitmap, copies the pixels into a Strip and mostly compares
// strips with each other instead of with stored images, so the expectations do not depend on the
// exact glyph shapes of the font in use. DrawStrip does the drawing for nearly every test, and
// DrawAt narrows it to left-aligned text in the label's rows. TextWidth supplies the positions
// that drawn text is checked against, so a mismatch between measuring and drawing fails here too.
// The fixture skips its tests when no suitable font is found.
constexpr TColor TitleBarFace = RGB(0xC3, 0xBF, 0xB6);
constexpr int StripWidth = 240;
constexpr int StripHeight = 22;
// The title label's place in the frame: 5 rows down, 12 rows tall.
constexpr int LabelTop = 5;
constexpr int LabelBottom = 17;

// Only the weight is chosen here; the other properties keep TFont's defaults. Bold is the default,
// so a test of regular text has to pass false.
TFont TitleFont(bool bold = true)
{
    TFont font;
    font.bold = bold;
    return font;
}

// A title-bar-coloured strip after drawing one text on it.
struct Strip {
    int width = 0;
    int height = 0;
    // Row by row from the top, width pixels to a row with no padding; At() relies on this layout.
    std::vector<TColor> pixels;

    // Does no range check: x must lie in [0, width) and y in [0, height).
    TColor At(int x, int y) const { return pixels[std::size_t(y * width + x)]; }
    // A column outside the strip counts as background, which lets the bold test ask for x - 1 at
    // column 0. The row is not checked.
    bool Ink(int x, int y) const { return x >= 0 && x < width && At(x, y) != TitleBarFace; }
    // Rows of '#' (ink) and '.' (background), for readable failures.
    std::string Picture() const
    {
        std::string picture;
        for (int y = 0; y < height; ++y) {
            picture += '\n';
            for (int x = 0; x < width; ++x)
                picture += Ink(x, y) ? '#' : '.';
        }
        return picture;
    }
    int InkCount() const
    {
        int count = 0;
        for (TColor pixel : pixels)
            count += pixel != TitleBarFace;
        return count;
    }
};

// Tests name just the options they change. Designated initialisers must follow the declaration
// order, so reordering these fields breaks the calls that name two of them.
struct DrawOptions {
    TAlignment alignment = TAlignment::taLeftJustify;
    AccelChar accelChar = AccelChar::Hide;
    TFont font = TitleFont();
};

// Each call starts from a fresh background-filled bitmap, so pixels of an earlier text cannot leak
// into the result. The rectangle is in bitmap coordinates.
Strip DrawStrip(std::string_view text, const TRect& rect, const DrawOptions& options = {})
{
    TBitmap bitmap(StripWidth, StripHeight, TitleBarFace);
    DrawLabelText(bitmap.Canvas(), rect, text, options.font, options.alignment, options.accelChar);
    Strip strip {StripWidth, StripHeight, {}};
    // Rows are fetched one at a time, so nothing is assumed about how the bitmap lays them out in
    // memory. The result holds 240 × 22 = 5280 pixels.
    for (int y = 0; y < StripHeight; ++y)
        strip.pixels.insert(strip.pixels.end(), bitmap.ScanLine(y), bitmap.ScanLine(y) + StripWidth);
    return strip;
}

// Left-aligned in the label's rows from column x.
Strip DrawAt(int x, std::string_view text, const DrawOptions& options = {})
{
    return DrawStrip(text, {x, LabelTop, StripWidth, LabelBottom}, options);
}

class TextRendererTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // One of the three names is enough. The skip happens in SetUp, so the test body does not
        // run at all without a font.
        if (!FindFontFamily("IPAPGothic") && !FindFontFamily("MS PGothic")
            && !FindFontFamily("ＭＳ Ｐゴシック"))
            GTEST_SKIP() << "no Japanese screen font installed (Debian: fonts-ipafont-gothic)";
    }
};

// Another text and another weight are drawn in between, so state kept from one call to the next
// would show up. Picture() gives a readable failure, while comparing the pixels also catches a
// change of colour alone.
TEST_F(TextRendererTest, SameTextGivesSamePixels)
{
    const Strip first = DrawAt(4, "表.jpg");
    DrawAt(4, "cat.jpg");
    DrawAt(4, "表.jpg", {.font = TitleFont(false)});
    EXPECT_EQ(first.Picture(), DrawAt(4, "表.jpg").Picture());
    EXPECT_EQ(first.pixels, DrawAt(4, "表.jpg").pixels);
}

TEST_F(TextRendererTest, DrawsOnlyTheTextColourInsideTheRectangle)
{
    const struct {
        const char* text;
        bool bold;
        TColor color;
    } cases[] = {
        {"cat.jpg ", true, clBlack}, {"表.jpg", true, clBlack}, {"表.jpg", false, clBlack},
        {"ｶﾀｶﾅとかな.bmp", true, clBlack}, {"a&b.jpg", true, RGB(0x20, 0x40, 0x80)},
        {"gjpqy|", false, clBlack}, // descenders reach under the label's last row
    };
    // Leaves background on all four sides of the strip: 10 columns left, 40 right, 5 rows above
    // and 5 below. Ink that escapes the rectangle therefore has somewhere to show.
    const TRect rect {10, LabelTop, 200, LabelBottom};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // With Show, the '&' in "a&b.jpg" adds an underline, which must keep to the text colour
        // and the rectangle as well.
        DrawOptions options {.accelChar = AccelChar::Show, .font = TitleFont(c.bold)};
        options.font.color = c.color;
        const Strip strip = DrawStrip(c.text, rect, options);
        // Without this, a call that draws nothing would pass the pixel loop.
        EXPECT_GT(strip.InkCount(), 10);
        for (int y = 0; y < strip.height; ++y) {
            for (int x = 0; x < strip.width; ++x) {
                const bool inside = x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
                const TColor pixel = strip.At(x, y);
                // Exact equality leaves no room for blended shades, so smoothed glyph edges would
                // fail.
                EXPECT_TRUE(pixel == TitleBarFace || (inside && pixel == c.color))
                    << "pixel " << x << "," << y << " is " << std::hex << pixel;
            }
        }
    }
}

TEST_F(TextRendererTest, AmpersandPrefixesDrawLikeTheirPlainText)
{
    const struct {
        const char* prefixed;
        const char* plain;
    } cases[] = {
        {"a&&b.jpg", "a&b.jpg"},
        {"ab.jpg&", "ab.jpg"}, // a '&' at the end draws nothing
        {"&&&&", "&&"},
        {"&&&", "&"},
    };
    // Prefixes are read from the left in pairs: in "&&&" the first two give one '&' and the third,
    // now at the end, draws nothing. The plain text uses Hide, under which '&' is an ordinary
    // character.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prefixed);
        EXPECT_EQ(
            DrawAt(4, c.prefixed, {.accelChar = AccelChar::Show}).Picture(), DrawAt(4, c.plain).Picture());
        EXPECT_EQ(TextWidth(c.prefixed, TitleFont(), AccelChar::Show),
            TextWidth(c.plain, TitleFont(), AccelChar::Hide));
    }
}

TEST_F(TextRendererTest, PrefixUnderlinesTheNextCharacterOnly)
{
    const struct {
        const char* prefixed;
        const char* plain;
        const char* before; // what precedes the underlined character
        const char* through; // ... and the underlined character itself
    } cases[] = {
        {"a&b.jpg", "ab.jpg", "a", "ab"},
        {"&表.jpg", "表.jpg", "", "表"},
        {"x& y", "x y", "x", "x "},
    };
    const int x0 = 4;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prefixed);
        const Strip underlined = DrawAt(x0, c.prefixed, {.accelChar = AccelChar::Show});
        const Strip plain = DrawAt(x0, c.plain);
        // The underline should span the advance of one character, found as the difference of two
        // widths. For "&表.jpg" nothing precedes it, so it starts at x0 itself.
        const int from = x0 + TextWidth(c.before, TitleFont(), AccelChar::Hide);
        const int to = x0 + TextWidth(c.through, TitleFont(), AccelChar::Hide);
        // The only difference is one row, inked exactly under the character's advance.
        int underlineRow = -1;
        for (int y = 0; y < underlined.height; ++y) {
            for (int x = 0; x < underlined.width; ++x) {
                if (underlined.At(x, y) == plain.At(x, y))
                    continue;
                // The underline may add ink but never remove any from the glyphs.
                EXPECT_TRUE(underlined.Ink(x, y)) << x << "," << y;
                // The first differing row becomes the underline's row, and every later difference
                // must fall in it.
                if (underlineRow < 0)
                    underlineRow = y;
                EXPECT_EQ(y, underlineRow) << "differs at " << x << "," << y;
            }
        }
        // Still -1 if the strips do not differ, so a missing underline stops the test before the
        // row is used as an index below.
        ASSERT_GE(underlineRow, LabelTop) << underlined.Picture();
        EXPECT_LT(underlineRow, LabelBottom);
        // Checks the whole row, including columns where a glyph already had ink and the comparison
        // above saw no difference. In "x& y" the underlined character is a space, so the line
        // alone must fill its advance.
        for (int x = 0; x < underlined.width; ++x)
            EXPECT_EQ(underlined.Ink(x, underlineRow), plain.Ink(x, underlineRow) || (x >= from && x < to))
                << x;
    }
}

TEST_F(TextRendererTest, CentresTextByTruncatedHalfOfTheSlack)
{
    // The slack halves differently when odd, and is negative for a text wider than the label.
    const char* texts[] = {"cat.jpg ", "表.jpg", "Caption", "a-rather-long-name-for-a-picture.jpg"};
    const int labelWidths[] = {196, 197, 60, 61};
    for (const char* text : texts) {
        for (const int labelWidth : labelWidths) {
            SCOPED_TRACE(std::string(text) + " in " + std::to_string(labelWidth));
            const TRect label {20, LabelTop, 20 + labelWidth, LabelBottom};
            // Integer division drops the fraction toward zero: a text 70 wide in a label of 61 has
            // a slack of -9 and starts 4 columns left of the label, not 5.
            const int textWidth = TextWidth(text, TitleFont(), AccelChar::Show);
            const Strip centred
                = DrawStrip(text, label, {.alignment = TAlignment::taCenter, .accelChar = AccelChar::Show});
            // The same pixels as the whole text drawn from its computed left edge, then cut to the label.
            Strip expected = DrawStrip(
                text, {label.left + (labelWidth - textWidth) / 2, LabelTop, StripWidth, LabelBottom});
            // The expected text was drawn with a rectangle that starts at its own left edge and
            // runs to the strip's end, so a long name spills over both sides of the label and has
            // to be cut by hand.
            for (int y = 0; y < expected.height; ++y) {
                for (int x = 0; x < expected.width; ++x) {
                    if (x < label.left || x >= label.right)
                        expected.pixels[std::size_t(y * expected.width + x)] = TitleBarFace;
                }
            }
            EXPECT_EQ(centred.Picture(), expected.Picture());
        }
    }
}

TEST_F(TextRendererTest, CentredInkSitsAtTheMiddleOfTheLabel)
{
    const TRect label {44, LabelTop, 44 + 196, LabelBottom};
    for (const char* text : {"表.jpg", "cat.jpg", "IMG_0001.JPG"}) {
        SCOPED_TRACE(text);
        const Strip strip = DrawStrip(text, label, {.alignment = TAlignment::taCenter});
        // Start values outside the strip on the opposite ends, so the first ink pixel replaces
        // both.
        int leftmost = strip.width, rightmost = -1;
        for (int y = 0; y < strip.height; ++y) {
            for (int x = 0; x < strip.width; ++x) {
                if (strip.Ink(x, y)) {
                    leftmost = std::min(leftmost, x);
                    rightmost = std::max(rightmost, x);
                }
            }
        }
        // Fails when there was no ink at all, as the values are then still 240 and -1. Below, the
        // + 1 turns the last inked column into an exclusive edge, to match label.right.
        ASSERT_GE(rightmost, leftmost);
        // Side bearings make the ink a pixel or two off the advance box.
        EXPECT_NEAR((leftmost + rightmost + 1) / 2.0, (label.left + label.right) / 2.0, 2.0);
    }
}

TEST_F(TextRendererTest, RightJustifiedTextEndsAtTheRightEdge)
{
    const TRect label {20, LabelTop, 180, LabelBottom};
    const int textWidth = TextWidth("cat.jpg", TitleFont(), AccelChar::Hide);
    // The reference starts at 180 minus the text's width and has room up to column 240, so text
    // running past the right edge would differ from it.
    EXPECT_EQ(DrawStrip("cat.jpg", label, {.alignment = TAlignment::taRightJustify}).Picture(),
        DrawAt(label.right - textWidth, "cat.jpg").Picture());
}

TEST_F(TextRendererTest, CanvasViewportClipsTheText)
{
    TBitmap bitmap(StripWidth, StripHeight, TitleBarFace);
    const TRect viewport {30, 4, 90, 14};
    // Canvas coordinates count from the viewport's corner at (30, 4), so the rectangle below
    // covers bitmap columns 15 to 230 and rows 5 to 17, while the viewport ends at column 90 and
    // row 14.
    TCanvas canvas(bitmap, viewport);
    // In canvas coordinates: starts left of the viewport and runs past its right and bottom.
    DrawLabelText(canvas, {-15, 1, 200, 13}, "表表表表表表表表表表表表.jpg", TitleFont(),
        TAlignment::taLeftJustify, AccelChar::Hide);
    int inkInside = 0;
    for (int y = 0; y < StripHeight; ++y) {
        for (int x = 0; x < StripWidth; ++x) {
            const bool inside
                = x >= viewport.left && x < viewport.right && y >= viewport.top && y < viewport.bottom;
            // The bitmap has room for these pixels, so only the viewport can keep the text out of
            // them.
            if (!inside)
                EXPECT_EQ(bitmap.Pixel(x, y), TitleBarFace) << x << "," << y;
            else
                inkInside += bitmap.Pixel(x, y) != TitleBarFace;
        }
    }
    // Keeps the test from passing when everything was clipped away.
    EXPECT_GT(inkInside, 20);
}

TEST_F(TextRendererTest, BoldOverstrikesOnePixelToTheRight)
{
    for (const char* character : {"表", "W", "i", "&"}) {
        SCOPED_TRACE(character);
        const Strip regular = DrawAt(4, character, {.font = TitleFont(false)});
        const Strip bold = DrawAt(4, character, {.font = TitleFont(true)});
        // Two empty strips would satisfy the comparison below.
        ASSERT_GT(regular.InkCount(), 0);
        // A bold pixel is inked where the regular glyph has ink at the same place or one column to
        // the left. At column 0 the left neighbour counts as background.
        for (int y = 0; y < bold.height; ++y) {
            for (int x = 0; x < bold.width; ++x)
                EXPECT_EQ(bold.Ink(x, y), regular.Ink(x, y) || regular.Ink(x - 1, y)) << x << "," << y;
        }
    }
}

TEST_F(TextRendererTest, BoldWidensEachCharacterByOnePixel)
{
    // Prefixes are taken out before counting: "a&b.jpg" draws 6 characters and "a&&b" draws 3. A
    // trailing space counts like any other character.
    const struct {
        const char* text;
        int characters; // as drawn, after prefixes
    } cases[] = {{"cat.jpg ", 8}, {"表.jpg", 5}, {"a&b.jpg", 6}, {"a&&b", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TextWidth(c.text, TitleFont(true), AccelChar::Show),
            TextWidth(c.text, TitleFont(false), AccelChar::Show) + c.characters);
    }
}

TEST_F(TextRendererTest, TabsAdvanceToTheNextStop)
{
    const TFont font = TitleFont();
    // A tab at the start of the text runs to the first stop, so its width is the distance between
    // stops.
    const int stop = TextWidth("\t", font, AccelChar::Hide);
    EXPECT_GT(stop, TextWidth("    ", font, AccelChar::Hide));
    EXPECT_EQ(stop % 8, 0) << "stops lie every 8 average character widths";
    // The tab fills up to the stop instead of adding a fixed width: "a" followed by a tab is as
    // wide as the tab alone.
    EXPECT_EQ(TextWidth("a\t", font, AccelChar::Hide), stop);
    EXPECT_EQ(TextWidth("\t\t", font, AccelChar::Hide), 2 * stop);
    EXPECT_EQ(TextWidth("a\tb", font, AccelChar::Hide), stop + TextWidth("b", font, AccelChar::Hide));
    // "b" is drawn at the stop exactly as it would be on its own there.
    Strip expected = DrawAt(4, "a");
    const Strip b = DrawAt(4 + stop, "b");
    // Lays the ink of "b" over the strip with "a". Both strips have the same size, so index n is
    // the same position in each, and the tab itself must add no ink.
    for (std::size_t n = 0; n < expected.pixels.size(); ++n) {
        if (b.pixels[n] != TitleBarFace)
            expected.pixels[n] = b.pixels[n];
    }
    EXPECT_EQ(DrawAt(4, "a\tb").Picture(), expected.Picture());
}

TEST_F(TextRendererTest, IllFormedUtf8DrawsReplacementCharacters)
{
    // U+FFFD encoded in UTF-8.
    const std::string replacement = "\xEF\xBF\xBD";
    // The start of a valid sequence that breaks off becomes one replacement: E8 A1 before "z"
    // gives one. Bytes that cannot begin or continue a valid sequence are replaced one by one:
    // after E0 the byte 80 is not allowed, so E0 80 AF gives three. The letter after the escapes
    // must not be a hex digit, or the compiler would read it as part of the escape.
    const struct {
        const char* fault;
        std::string bytes;
        std::string reads;
    } cases[] = {
        {"stray continuation byte", "a\x80z", "a" + replacement + "z"},
        {"byte never used in UTF-8", "a\xFFz", "a" + replacement + "z"},
        {"sequence cut short", "a\xE8\xA1z", "a" + replacement + "z"},
        {"cut short at the end", "a\xF0\x9F\x98", "a" + replacement},
        {"overlong slash", "a\xC0\xAFz", "a" + replacement + replacement + "z"},
        {"overlong three-byte slash", "a\xE0\x80\xAFz", "a" + replacement + replacement + replacement + "z"},
        {"surrogate", "a\xED\xA0\x80z", "a" + replacement + replacement + replacement + "z"},
        {"past U+10FFFF", "a\xF4\x90\x80\x80z",
            "a" + replacement + replacement + replacement + replacement + "z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        EXPECT_EQ(TextWidth(c.bytes, TitleFont(), AccelChar::Show),
            TextWidth(c.reads, TitleFont(), AccelChar::Show));
        EXPECT_EQ(DrawAt(4, c.bytes).Picture(), DrawAt(4, c.reads).Picture());
    }
}

TEST_F(TextRendererTest, EmptyTextAndEmptyRectangleDrawNothing)
{
    EXPECT_EQ(TextWidth("", TitleFont(), AccelChar::Show), 0);
    EXPECT_EQ(DrawAt(4, "").InkCount(), 0);
    EXPECT_EQ(DrawStrip("cat.jpg", {50, LabelTop, 50, LabelBottom}).InkCount(), 0);
    // The right edge lies left of the left one, so centring works with a negative width and must
    // still draw nothing.
    EXPECT_EQ(
        DrawStrip("cat.jpg", {50, LabelTop, 20, LabelBottom}, {.alignment = TAlignment::taCenter}).InkCount(),
        0);
}

} // namespace
} // namespace kv

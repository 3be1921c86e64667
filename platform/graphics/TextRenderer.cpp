// Label text: UTF-8 decoding, '&' prefixes, tab stops, one-line layout, and drawing the glyphs
// that GlyphCache renders, clipped to the label. Start at DrawLabelText.
#include "platform/graphics/TextRenderer.h"

#include "platform/graphics/GlyphCache.h"
#include "platform/graphics/TCanvas.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace kv {

namespace {

constexpr char32_t ReplacementCharacter = 0xFFFD;
constexpr int TabStopInAverageChars = 8;

// Decodes UTF-8. An ill-formed sequence (a stray continuation byte, an overlong form, a
// surrogate, a value past U+10FFFF or a sequence cut short) becomes one U+FFFD for its longest
// well-formed start, and decoding goes on at the first byte that did not fit.
std::vector<char32_t> DecodeUtf8(std::string_view text)
{
    std::vector<char32_t> codePoints;
    codePoints.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto lead = std::uint8_t(text[pos++]);
        if (lead < 0x80) {
            codePoints.push_back(lead);
            continue;
        }
        int continuations = 0;
        char32_t value = 0;
        // The allowed range of the second byte rules out overlong forms, surrogates and values
        // past U+10FFFF; every later byte is a plain continuation byte.
        std::uint8_t secondLow = 0x80, secondHigh = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            continuations = 1;
            value = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            continuations = 2;
            value = lead & 0x0F;
            if (lead == 0xE0)
                secondLow = 0xA0;
            else if (lead == 0xED)
                secondHigh = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            continuations = 3;
            value = lead & 0x07;
            if (lead == 0xF0)
                secondLow = 0x90;
            else if (lead == 0xF4)
                secondHigh = 0x8F;
        } else {
            codePoints.push_back(ReplacementCharacter);
            continue;
        }
        bool complete = true;
        for (int n = 0; n < continuations; ++n) {
            const std::uint8_t low = n == 0 ? secondLow : 0x80;
            const std::uint8_t high = n == 0 ? secondHigh : 0xBF;
            if (pos >= text.size() || std::uint8_t(text[pos]) < low || std::uint8_t(text[pos]) > high) {
                complete = false;
                break;
            }
            value = value << 6 | (std::uint8_t(text[pos++]) & 0x3F);
        }
        codePoints.push_back(complete ? value : ReplacementCharacter);
    }
    return codePoints;
}

struct TextChar {
    char32_t codePoint;
    bool underlined;
};

// With prefixes shown, a single '&' is not drawn and underlines the character after it, "&&"
// stands for one '&', and a '&' at the very end draws nothing.
std::vector<TextChar> ApplyPrefixes(const std::vector<char32_t>& codePoints, AccelChar accelChar)
{
    std::vector<TextChar> chars;
    chars.reserve(codePoints.size());
    for (std::size_t n = 0; n < codePoints.size(); ++n) {
        if (accelChar == AccelChar::Show && codePoints[n] == U'&') {
            if (++n == codePoints.size())
                break;
            chars.push_back({codePoints[n], codePoints[n] != U'&'});
            continue;
        }
        chars.push_back({codePoints[n], false});
    }
    return chars;
}

struct PlacedChar {
    const Glyph* glyph; // null for a tab
    int penX; // from the start of the text
    int advance;
    bool underlined;
};

struct LaidOutText {
    std::vector<PlacedChar> chars;
    int width = 0;
};

// One line from the pen at 0: each glyph's advance (one more in bold, for the overstrike), no
// kerning. A tab moves the pen to the next stop; stops lie every 8 average character widths,
// the platform's default tab length, counted from the start of the text.
LaidOutText LayOut(std::string_view text, const TFont& font, AccelChar accelChar, ScreenFont& screenFont)
{
    const int overstrike = font.bold ? 1 : 0;
    const int tabStop = std::max(1, TabStopInAverageChars * (screenFont.AverageCharWidth() + overstrike));
    LaidOutText laidOut;
    int penX = 0;
    for (const TextChar& c : ApplyPrefixes(DecodeUtf8(text), accelChar)) {
        PlacedChar placed {nullptr, penX, 0, c.underlined};
        if (c.codePoint == U'\t') {
            placed.advance = (penX / tabStop + 1) * tabStop - penX;
        } else {
            placed.glyph = &screenFont.GlyphFor(c.codePoint);
            placed.advance = placed.glyph->advance + overstrike;
        }
        penX += placed.advance;
        laidOut.chars.push_back(placed);
    }
    laidOut.width = penX;
    return laidOut;
}

int TextLeft(const TRect& rect, int textWidth, TAlignment alignment)
{
    switch (alignment) {
    case TAlignment::taLeftJustify:
        return rect.left;
    case TAlignment::taRightJustify:
        return rect.right - textWidth;
    case TAlignment::taCenter:
        // Truncates toward zero: a text wider than the rectangle loses equal parts at both ends.
        return rect.left + (rect.Width() - textWidth) / 2;
    }
    return rect.left;
}

} // namespace

void DrawLabelText(TCanvas& canvas, const TRect& rect, std::string_view text, const TFont& font,
    TAlignment alignment, AccelChar accelChar)
{
    const TRect clip = rect.Intersect(canvas.ClipRect());
    if (clip.IsEmpty() || text.empty())
        return;
    ScreenFont& screenFont = ScreenFontFor(font.name, font.height);
    const LaidOutText laidOut = LayOut(text, font, accelChar, screenFont);
    const int left = TextLeft(rect, laidOut.width, alignment);
    // The baseline lies between rows baselineY - 1 and baselineY; the ascender line is the rect's top.
    const int baselineY = rect.top + screenFont.Ascent();
    const int strikes = font.bold ? 2 : 1; // bold draws each glyph again one pixel to the right

    auto plot = [&](int x, int y) {
        if (x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom)
            canvas.SetPixel(x, y, font.color);
    };
    for (const PlacedChar& placed : laidOut.chars) {
        const int penX = left + placed.penX;
        if (const Glyph* glyph = placed.glyph) {
            const int glyphX = penX + glyph->left;
            const int glyphY = baselineY - glyph->top;
            for (int y = 0; y < glyph->height; ++y) {
                for (int x = 0; x < glyph->width; ++x) {
                    if (!glyph->Ink(x, y))
                        continue;
                    for (int strike = 0; strike < strikes; ++strike)
                        plot(glyphX + x + strike, glyphY + y);
                }
            }
        }
        // The underline lies one pixel under the baseline, clear of the letters that sit on it,
        // as wide as the character's advance.
        if (placed.underlined) {
            for (int x = penX; x < penX + placed.advance; ++x)
                plot(x, baselineY + 1);
        }
    }
}

int TextWidth(std::string_view text, const TFont& font, AccelChar accelChar)
{
    if (text.empty())
        return 0;
    return LayOut(text, font, accelChar, ScreenFontFor(font.name, font.height)).width;
}

std::optional<std::string> UnreadableFontFor(std::string_view text, const TFont& font, AccelChar accelChar)
{
    ScreenFont& screenFont = ScreenFontFor(font.name, font.height);
    for (const PlacedChar& placed : LayOut(text, font, accelChar, screenFont).chars)
        if (placed.glyph && placed.glyph->unreadable)
            return screenFont.FilePath();
    return std::nullopt;
}

} // namespace kv

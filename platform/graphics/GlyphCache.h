// Monochrome glyph bitmaps for screen text, rendered once by FreeType and kept for the process's
// life. Start at ScreenFontFor; TextRenderer lays the glyphs out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

// One character's pixels: `ink` holds width × height bytes, 1 where the glyph is drawn.
// `left` is the offset from the pen, `top` the height of the first row above the baseline.
struct Glyph {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int advance = 0;
    std::vector<std::uint8_t> ink;
    // No font could draw it as it should: none is installed, or the font file cannot be read.
    bool unreadable = false;

    bool Ink(int x, int y) const { return ink[std::size_t(y) * std::size_t(width) + std::size_t(x)] != 0; }
};

// A font resolved and sized for the screen. Its glyphs stay valid for the process's life.
class ScreenFont {
public:
    virtual ~ScreenFont() = default;
    // Whole pixels from the top of the text to its baseline.
    virtual int Ascent() const = 0;
    // The font's average character width, in pixels; tab stops are counted in it.
    virtual int AverageCharWidth() const = 0;
    // The character's glyph, from a fallback font when this one has none for it.
    virtual const Glyph& GlyphFor(char32_t codePoint) = 0;
    // The font file the text is drawn from; empty when no font is installed at all.
    virtual std::string FilePath() const = 0;
};

// The screen font for a family name (falling back on the usual Japanese screen families) and a
// height: negative for the character height in pixels, positive for the cell height, 0 for 12.
// Shared by the whole process; safe to call from any thread.
ScreenFont& ScreenFontFor(std::string_view family, int height);

} // namespace kv

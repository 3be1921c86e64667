// Finding font files (through fontconfig on Linux, in the system's font list on Windows): the
// family list for screen text and, per character, a font that has a glyph for it when the chosen
// font does not. Used by GlyphCache.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kv {

// One face inside a font file (collections hold several).
struct FontFile {
    std::string path;
    int index = 0;
    friend bool operator==(const FontFile&, const FontFile&) = default;
};

// The installed font of exactly this family, if there is one.
std::optional<FontFile> FindFontFamily(std::string_view family);

// The first installed family of: `family`, "ＭＳ Ｐゴシック", "MS PGothic", "IPAPGothic"; else
// the best match for Japanese text. Empty only when no font is installed at all.
std::optional<FontFile> ResolveScreenFont(std::string_view family);

// The best font for Japanese text that has a glyph for `codePoint`, if any has. On Windows only a
// short list of families for that kind of character is looked at, never every installed font.
std::optional<FontFile> FallbackFontFor(char32_t codePoint);

} // namespace kv

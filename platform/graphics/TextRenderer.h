// Crisp text for labels and buttons: FreeType glyphs found through fontconfig, 12-pixel
// characters, monochrome, bold as a one-pixel overstrike. The same text gives the same pixels
// on every backend.
#pragma once

#include "platform/graphics/Types.h"

#include <optional>
#include <string>
#include <string_view>

namespace kv {

class TCanvas;

struct TFont {
    std::string name = "ＭＳ Ｐゴシック";
    int height = -12; // negative: character height in pixels
    bool bold = false;
    TColor color = clBlack;
};

enum class TAlignment { taLeftJustify, taRightJustify, taCenter };
enum class AccelChar { Show, Hide }; // whether '&' marks the next character (underlined)

// One line of text (no wrap, tabs expanded), top-aligned in `rect`, aligned horizontally,
// clipped to `rect`, no background. Coordinates are the canvas's.
void DrawLabelText(TCanvas& canvas, const TRect& rect, std::string_view text, const TFont& font,
    TAlignment alignment, AccelChar accelChar);

// Width in pixels of the text as DrawLabelText would draw it (after '&' processing).
int TextWidth(std::string_view text, const TFont& font, AccelChar accelChar);

// Why DrawLabelText cannot draw the text as it should, or nullopt when it can: the font file it
// would read and cannot ("" when no font is installed at all).
std::optional<std::string> UnreadableFontFor(std::string_view text, const TFont& font, AccelChar accelChar);

} // namespace kv

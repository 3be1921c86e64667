// Reads the font properties of a form description (Font.Name, Font.Height, Font.Style, Font.Color).
#pragma once

#include "platform/forms/TComponent.h"
#include "platform/graphics/TextRenderer.h"

namespace kv {

// True when `name` is a font property and was applied to `font`.
bool SetDescribedFontProperty(TFont& font, std::string_view name, const DescribedValue& value);

// A colour identifier of a description (clWhite, clBlack, clWindowText) or a number.
TColor DescribedColor(const DescribedValue& value);

} // namespace kv

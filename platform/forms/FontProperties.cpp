// Font and colour values of form descriptions.
#include "platform/forms/FontProperties.h"

#include <algorithm>

namespace kv {

TColor DescribedColor(const DescribedValue& value)
{
    if (value.kind == DescribedValue::Kind::Integer) {
        // Descriptions store colours as 0x00BBGGRR.
        const auto bgr = std::uint32_t(value.integer);
        return RGB(bgr & 0xFF, bgr >> 8 & 0xFF, bgr >> 16 & 0xFF);
    }
    static constexpr struct {
        const char* name;
        TColor color;
    } colors[] = {{"clWhite", clWhite}, {"clBlack", clBlack}, {"clWindowText", clBlack},
        {"clBtnFace", RGB(0xF0, 0xF0, 0xF0)}};
    for (const auto& entry : colors)
        if (value.text == entry.name)
            return entry.color;
    return clBlack;
}

bool SetDescribedFontProperty(TFont& font, std::string_view name, const DescribedValue& value)
{
    using Kind = DescribedValue::Kind;
    if (name == "Font.Name" && value.kind == Kind::String) {
        font.name = value.text;
        return true;
    }
    if (name == "Font.Height" && value.kind == Kind::Integer) {
        font.height = int(value.integer);
        return true;
    }
    if (name == "Font.Style" && value.kind == Kind::Set) {
        font.bold = std::find(value.items.begin(), value.items.end(), "fsBold") != value.items.end();
        return true;
    }
    if (name == "Font.Color") {
        font.color = DescribedColor(value);
        return true;
    }
    // The character set only matters to a system that keeps several; ours is Unicode throughout.
    return name == "Font.Charset";
}

} // namespace kv

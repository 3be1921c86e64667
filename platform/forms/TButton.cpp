// The push button.
#include "platform/forms/TButton.h"

#include "platform/graphics/TCanvas.h"
#include "platform/graphics/TextRenderer.h"

namespace kv {

// Holds a button's caption and click handler, draws it, and takes both from a form description.
// Changing the caption requests a repaint; properties not handled here go on to TControl.
TButton::TButton(TComponent* owner)
    : TControl(owner)
{
}

void TButton::SetCaption(std::string caption)
{
    m_caption = std::move(caption);
    Invalidate();
}

void TButton::Click()
{
    // Calling an empty std::function would throw, so a button without a handler ignores the click.
    if (OnClick)
        OnClick(this);
}

void TButton::Paint(TCanvas& canvas)
{
    const int width = Width(), height = Height();
    canvas.FillRect(TRect::FromSize(0, 0, width, height), RGB(0xF0, 0xF0, 0xF0));
    canvas.FillRect(TRect::FromSize(0, 0, width, 1), clWhite);
    canvas.FillRect(TRect::FromSize(0, 0, 1, height), clWhite);
    // Drawn after the white edges, so the dark ones own the bottom-left and top-right corners.
    canvas.FillRect(TRect::FromSize(0, height - 1, width, 1), RGB(0x69, 0x69, 0x69));
    canvas.FillRect(TRect::FromSize(width - 1, 0, 1, height), RGB(0x69, 0x69, 0x69));
    // A height of 25 puts the text at 6.
    const int textTop = (height - 12) / 2;
    DrawLabelText(canvas, TRect::FromSize(0, textTop, width, height - textTop), m_caption, TFont {},
        TAlignment::taCenter, AccelChar::Show);
}

bool TButton::SetDescribedProperty(
    std::string_view name, const DescribedValue& value, DescriptionContext& context)
{
    using Kind = DescribedValue::Kind;
    if (name == "Caption" && value.kind == Kind::String) {
        SetCaption(value.text);
        return true;
    }
    if (name == "OnClick" && value.kind == Kind::Identifier) {
        OnClick = context.Method(value.text);
        return true;
    }
    // Accepted without effect; returning false would make the reader raise "unknown property".
    if (name == "TabOrder")
        return true;
    return TControl::SetDescribedProperty(name, value, context);
}

} // namespace kv

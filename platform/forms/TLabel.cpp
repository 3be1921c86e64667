// The text control.
#include "platform/forms/TLabel.h"

#include "platform/forms/FontProperties.h"
#include "platform/graphics/TCanvas.h"

namespace kv {

TLabel::TLabel(TComponent* owner)
    : TControl(owner)
{
}

// A new caption only asks for a repaint; the label's bounds stay as they are, however long the
// text.
void TLabel::SetCaption(std::string caption)
{
    m_caption = std::move(caption);
    Invalidate();
}

void TLabel::SetAlignment(TAlignment alignment)
{
    m_alignment = alignment;
    Invalidate();
}

void TLabel::SetShowAccelChar(bool show)
{
    m_showAccelChar = show;
    Invalidate();
}

void TLabel::Paint(TCanvas& canvas)
{
    // The rectangle starts at 0, 0 because the canvas origin is already the label's corner; using
    // Left and Top would shift the text twice.
    DrawLabelText(canvas, TRect::FromSize(0, 0, Width(), Height()), m_caption, m_font, m_alignment,
        m_showAccelChar ? AccelChar::Show : AccelChar::Hide);
}

std::optional<std::string> TLabel::UnreadableFont() const
{
    // Takes the same caption, font and accelerator mode as Paint, so the answer concerns the text
    // really drawn. Keep the two calls in step.
    return UnreadableFontFor(m_caption, m_font, m_showAccelChar ? AccelChar::Show : AccelChar::Hide);
}

bool TLabel::SetDescribedProperty(
    std::string_view name, const DescribedValue& value, DescriptionContext& context)
{
    using Kind = DescribedValue::Kind;
    if (name == "Caption" && value.kind == Kind::String) {
        SetCaption(value.text);
        return true;
    }
    if (name == "Alignment" && value.kind == Kind::Identifier) {
        static constexpr struct {
            const char* name;
            TAlignment alignment;
        } alignments[] = {{"taLeftJustify", TAlignment::taLeftJustify},
            {"taRightJustify", TAlignment::taRightJustify}, {"taCenter", TAlignment::taCenter}};
        // A name outside the table leaves the alignment unchanged, yet the property still counts
        // as handled.
        for (const auto& entry : alignments)
            if (value.text == entry.name)
                SetAlignment(entry.alignment);
        return true;
    }
    if (name == "ShowAccelChar" && value.kind == Kind::Identifier) {
        // Any identifier other than True turns the setting off.
        SetShowAccelChar(value.text == "True");
        return true;
    }
    // The label always draws without background, on one line, top-aligned, sized by its bounds.
    if (name == "Transparent" || name == "WordWrap" || name == "Layout" || name == "AutoSize"
        || name == "ParentFont")
        return true;
    if (SetDescribedFontProperty(m_font, name, value))
        return true;
    // Names not matched above, and values of an unexpected kind, end up with the base class.
    return TControl::SetDescribedProperty(name, value, context);
}

} // namespace kv

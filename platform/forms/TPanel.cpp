// The container control.
#include "platform/forms/TPanel.h"

#include "platform/forms/FontProperties.h"
#include "platform/graphics/TCanvas.h"

namespace kv {

// Fills the panel's rectangle and then paints its child controls, which handles nested panels by
// recursion.
TPanel::TPanel(TComponent* owner)
    : TControl(owner)
{
}

void TPanel::SetColor(TColor color)
{
    m_color = color;
    Invalidate();
}

void TPanel::Paint(TCanvas& canvas)
{
    canvas.FillRect(TRect::FromSize(0, 0, Width(), Height()), m_color);
    // Must follow the fill, which would otherwise cover the children.
    PaintControls(canvas, Controls());
}

bool TPanel::SetDescribedProperty(
    std::string_view name, const DescribedValue& value, DescriptionContext& context)
{
    if (name == "Color") {
        SetColor(DescribedColor(value));
        return true;
    }
    // Accepted without being stored, so it does not reach TControl.
    if (name == "TabOrder")
        return true;
    return TControl::SetDescribedProperty(name, value, context);
}

} // namespace kv

// A container control: fills itself with its colour and paints the controls inside it.
#pragma once

#include "platform/forms/TControl.h"

namespace kv {

class TPanel : public TControl {
public:
    explicit TPanel(TComponent* owner);

    TColor Color() const { return m_color; }
    void SetColor(TColor color);

    void Paint(TCanvas& canvas) override;
    bool SetDescribedProperty(
        std::string_view name, const DescribedValue& value, DescriptionContext& context) override;

private:
    TColor m_color = RGB(0xF0, 0xF0, 0xF0);
};

} // namespace kv

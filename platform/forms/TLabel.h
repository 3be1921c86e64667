// A text control: one line of text in its font, aligned in its rectangle and clipped to it.
#pragma once

#include "platform/forms/TControl.h"
#include "platform/graphics/TextRenderer.h"

#include <string>

namespace kv {

class TLabel : public TControl {
public:
    explicit TLabel(TComponent* owner);

    const std::string& Caption() const { return m_caption; }
    void SetCaption(std::string caption);
    TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TAlignment alignment);
    TFont& Font() { return m_font; }
    bool ShowAccelChar() const { return m_showAccelChar; }
    void SetShowAccelChar(bool show);

    void Paint(TCanvas& canvas) override;
    std::optional<std::string> UnreadableFont() const override;
    bool SetDescribedProperty(
        std::string_view name, const DescribedValue& value, DescriptionContext& context) override;

private:
    std::string m_caption;
    TAlignment m_alignment = TAlignment::taLeftJustify;
    TFont m_font;
    bool m_showAccelChar = true;
};

} // namespace kv

// A push button: a raised face with its caption; a click calls OnClick.
#pragma once

#include "platform/forms/TControl.h"

#include <string>

namespace kv {

class TButton : public TControl {
public:
    explicit TButton(TComponent* owner);

    const std::string& Caption() const { return m_caption; }
    void SetCaption(std::string caption);
    TNotifyEvent OnClick;
    void Click();

    void Paint(TCanvas& canvas) override;
    bool SetDescribedProperty(
        std::string_view name, const DescribedValue& value, DescriptionContext& context) override;

private:
    std::string m_caption;
};

} // namespace kv

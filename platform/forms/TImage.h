// A picture control: shows its picture at natural size or stretched to its rectangle, sizes
// itself to a new picture when AutoSize is on, and gives a canvas over a bitmap of its own.
#pragma once

#include "platform/forms/TControl.h"
#include "platform/graphics/TPicture.h"

namespace kv {

class TImage : public TControl {
public:
    explicit TImage(TComponent* owner);

    TPicture& Picture() { return m_picture; }
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool autoSize);
    bool Stretch() const { return m_stretch; }
    void SetStretch(bool stretch);

    // The drawing surface. Without a graphic, the first request creates a white bitmap of the
    // control's size and makes it the picture; with a bitmap it is that bitmap's canvas; any other
    // graphic cannot be drawn on and raises.
    TCanvas& Canvas();

    void Paint(TCanvas& canvas) override;
    bool SetDescribedProperty(
        std::string_view name, const DescribedValue& value, DescriptionContext& context) override;

private:
    void PictureChanged();

    TPicture m_picture;
    bool m_autoSize = false;
    bool m_stretch = false;
};

} // namespace kv

// The picture control.
#include "platform/forms/TImage.h"

#include "platform/forms/FormResources.h"
#include "platform/graphics/BitmapFileReader.h"
#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TCanvas.h"
#include "platform/runtime/Exception.h"
#include "platform/runtime/Texts.h"

#include <algorithm>

namespace kv {

TImage::TImage(TComponent* owner)
    : TControl(owner)
{
    m_picture.OnChange = [this] { PictureChanged(); };
}

void TImage::SetAutoSize(bool autoSize)
{
    m_autoSize = autoSize;
    if (m_autoSize)
        PictureChanged();
}

void TImage::SetStretch(bool stretch)
{
    m_stretch = stretch;
    Invalidate();
}

void TImage::PictureChanged()
{
    // A graphic with a side of 0 leaves the control's size as it was.
    if (m_autoSize && m_picture.Width() > 0 && m_picture.Height() > 0)
        SetBounds(Left(), Top(), m_picture.Width(), m_picture.Height());
    Invalidate();
}

TCanvas& TImage::Canvas()
{
    if (!m_picture.Graphic())
        m_picture.SetGraphic(std::make_unique<TBitmap>(std::max(Width(), 0), std::max(Height(), 0)));
    TBitmap* bitmap = m_picture.Bitmap();
    if (!bitmap)
        throw Exception(Texts::ChangeOnlyBitmap, "canvas of a graphic that is not a bitmap");
    // Whatever is drawn on the canvas shows at the next paint.
    Invalidate();
    return bitmap->Canvas();
}

void TImage::Paint(TCanvas& canvas)
{
    TGraphic* graphic = m_picture.Graphic();
    if (!graphic || graphic->Empty())
        return;
    if (m_stretch)
        canvas.StretchDraw(TRect::FromSize(0, 0, Width(), Height()), *graphic);
    else
        canvas.Draw(0, 0, *graphic);
}

bool TImage::SetDescribedProperty(
    std::string_view name, const DescribedValue& value, DescriptionContext& context)
{
    using Kind = DescribedValue::Kind;
    if (value.kind == Kind::Identifier && (name == "AutoSize" || name == "Stretch")) {
        const bool on = value.text == "True";
        name == "AutoSize" ? SetAutoSize(on) : SetStretch(on);
        return true;
    }
    // The picture is a bitmap file kept among the program's resources, named in the description.
    if (name == "Picture.Bitmap" && value.kind == Kind::Identifier) {
        auto bitmap = std::make_unique<TBitmap>();
        ReadBitmapFile(FindBitmapResource(value.text), *bitmap);
        m_picture.SetGraphic(std::move(bitmap));
        return true;
    }
    return TControl::SetDescribedProperty(name, value, context);
}

} // namespace kv

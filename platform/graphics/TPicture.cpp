// The picture holder: owns at most one graphic and loads files into a new graphic of the format
// the file holds (PictureFormats), keeping the old graphic when loading fails.
#include "platform/graphics/TPicture.h"

#include "platform/graphics/PictureFormats.h"
#include "platform/graphics/TBitmap.h"
#include "platform/runtime/Exception.h"
#include "platform/runtime/FileNames.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/Texts.h"

namespace kv {

void TPicture::SetGraphic(std::unique_ptr<TGraphic> graphic)
{
    m_graphic = std::move(graphic);
    if (OnChange)
        OnChange();
}

TBitmap* TPicture::Bitmap() const
{
    return dynamic_cast<TBitmap*>(m_graphic.get());
}

void TPicture::LoadFromFile(const std::string& fileName)
{
    if (!PictureFormatOfName(fileName)) {
        std::string extension = ExtractFileExt(fileName);
        if (!extension.empty())
            extension.erase(0, 1);
        for (char& c : extension)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        throw Exception(FormatText(Texts::UnknownPictureExtension, {extension}), fileName);
    }
    const PictureFormat* format = PictureFormatOfFile(fileName);
    if (!format)
        throw Exception(
            FormatText(Texts::DroppedFileNotAPicture, {fileName, PictureFormatsWithExtensions()}));
    auto graphic = format->create();
    graphic->LoadFromFile(fileName); // on failure the held graphic stays as it was
    SetGraphic(std::move(graphic));
}

} // namespace kv

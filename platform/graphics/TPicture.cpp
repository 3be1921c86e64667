// The picture holder: owns at most one graphic and loads files into a new graphic chosen by
// the name's extension, keeping the old graphic when loading fails.
#include "platform/graphics/TPicture.h"

#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TJPEGImage.h"
#include "platform/runtime/Exception.h"
#include "platform/runtime/FileNames.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/Texts.h"

#include <string_view>

namespace kv {

namespace {

struct GraphicKind {
    std::string_view extension; // lower case, without the dot
    std::unique_ptr<TGraphic> (*create)();
};

constexpr GraphicKind GraphicKinds[] = {
    {"bmp", []() -> std::unique_ptr<TGraphic> { return std::make_unique<TBitmap>(); }},
    {"jpeg", []() -> std::unique_ptr<TGraphic> { return std::make_unique<TJPEGImage>(); }},
    {"jpg", []() -> std::unique_ptr<TGraphic> { return std::make_unique<TJPEGImage>(); }},
};

// Only ASCII letters change case: an extension is matched byte for byte otherwise.
std::string AsciiLowerCase(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

} // namespace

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
    // The kind follows the name alone, never the file's content. Where a name keeps its trailing
    // spaces (POSIX), they end the name and not the extension.
    std::string extension = ExtractFileExt(fileName);
    if (!SystemFileNames().trailingSpacesIgnored)
        extension.erase(extension.find_last_not_of(' ') + 1);
    if (!extension.empty())
        extension.erase(0, 1);
    extension = AsciiLowerCase(std::move(extension));
    for (const GraphicKind& kind : GraphicKinds) {
        if (kind.extension != extension)
            continue;
        auto graphic = kind.create();
        graphic->LoadFromFile(fileName); // on failure the held graphic stays as it was
        SetGraphic(std::move(graphic));
        return;
    }
    throw Exception(FormatText(Texts::UnknownPictureExtension, {extension}), fileName);
}

} // namespace kv

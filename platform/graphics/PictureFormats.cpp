// The formats' table, and the choice of a file's format by its first bytes. Start at Formats.
#include "platform/graphics/PictureFormats.h"

#include "platform/graphics/GifReader.h"
#include "platform/graphics/HeifFormats.h"
#include "platform/graphics/PngReader.h"
#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TJPEGImage.h"
#include "platform/graphics/TPipelinePicture.h"
#include "platform/graphics/WebpReader.h"
#include "platform/runtime/Exception.h"
#include "platform/runtime/FileNames.h"
#include "platform/runtime/ReadOnlyFile.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace kv {

namespace {

bool StartsWith(std::span<const std::uint8_t> head, std::initializer_list<std::uint8_t> signature)
{
    return head.size() >= signature.size() && std::equal(signature.begin(), signature.end(), head.begin());
}

bool IsBitmapSignature(std::span<const std::uint8_t> head)
{
    return StartsWith(head, {'B', 'M'});
}

// The start-of-image marker is all libjpeg asks for.
bool IsJpegSignature(std::span<const std::uint8_t> head)
{
    return StartsWith(head, {0xFF, 0xD8});
}

template <typename Graphic> std::unique_ptr<TGraphic> Create()
{
    return std::make_unique<Graphic>();
}

template <PictureRecord (*Reader)(const std::string&)> std::unique_ptr<TGraphic> CreateThrough()
{
    return std::make_unique<TPipelinePicture>(Reader);
}

constexpr std::string_view BitmapExtensions[] = {".bmp", ".dib"};
constexpr std::string_view JpegExtensions[] = {".jpg", ".jpeg", ".jpe", ".jfif"};
constexpr std::string_view PngExtensions[] = {".png"};
constexpr std::string_view WebpExtensions[] = {".webp"};
constexpr std::string_view GifExtensions[] = {".gif"};

const PictureFormat Formats[] = {
    {"BMP", BitmapExtensions, "image/bmp", IsBitmapSignature, true, Create<TBitmap>},
    {"JPEG", JpegExtensions, "image/jpeg", IsJpegSignature, true, Create<TJPEGImage>},
    {"PNG", PngExtensions, "image/png", IsPngSignature, false, CreateThrough<ReadPngFile>},
    {"WebP", WebpExtensions, "image/webp", IsWebpSignature, false, CreateThrough<ReadWebpFile>},
    {"GIF", GifExtensions, "image/gif", IsGifSignature, false, CreateThrough<ReadGifFile>},
};

// The rows above, then libheif's (HeifFormats.cpp).
const std::vector<PictureFormat>& AllFormats()
{
    static const std::vector<PictureFormat> formats = [] {
        std::vector<PictureFormat> all(std::begin(Formats), std::end(Formats));
        const std::span<const PictureFormat> heif = HeifPictureFormats();
        all.insert(all.end(), heif.begin(), heif.end());
        return all;
    }();
    return formats;
}

// Only ASCII letters change case: an extension is matched byte for byte otherwise.
std::string AsciiLowerCase(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return lower;
}

// The file's first bytes, or nothing when it cannot be read.
std::optional<std::vector<std::uint8_t>> HeadOf(const std::string& fileName)
{
    try {
        const ReadOnlyFile file = ReadOnlyFile::Open(fileName);
        std::vector<std::uint8_t> head(SignatureLength);
        head.resize(file.ReadAt(0, head));
        return head;
    } catch (const Exception&) {
        return std::nullopt;
    }
}

} // namespace

std::span<const PictureFormat> PictureFormats()
{
    return AllFormats();
}

const PictureFormat* PictureFormatOfName(std::string_view fileName)
{
    // Windows disregards a name's trailing spaces, so one typed after the name makes its extension
    // unknown; a POSIX name that ends in spaces keeps them, and they are no part of its extension.
    std::string extension = AsciiLowerCase(ExtractFileExt(fileName));
    if (!SystemFileNames().trailingSpacesIgnored)
        extension.erase(extension.find_last_not_of(' ') + 1);
    for (const PictureFormat& format : AllFormats())
        if (std::find(format.extensions.begin(), format.extensions.end(), extension)
            != format.extensions.end())
            return &format;
    return nullptr;
}

const PictureFormat* PictureFormatOfFile(const std::string& fileName)
{
    const PictureFormat* named = PictureFormatOfName(fileName);
    if (!named)
        return nullptr;
    const auto head = HeadOf(fileName);
    if (!head)
        return named;
    for (const PictureFormat& format : AllFormats())
        if (format.matches(*head))
            return &format;
    return named->readsUnknownContent ? named : nullptr;
}

std::string PictureFormatNames()
{
    std::string names;
    for (const PictureFormat& format : AllFormats())
        names += (names.empty() ? "" : "、") + std::string(format.name);
    return names;
}

std::string PictureFormatsWithExtensions()
{
    std::string list;
    for (const PictureFormat& format : AllFormats()) {
        list += (list.empty() ? "" : "、") + std::string(format.name) + " (";
        for (std::string_view extension : format.extensions)
            list += std::string(extension) + (extension == format.extensions.back() ? ")" : " ");
    }
    return list;
}

} // namespace kv

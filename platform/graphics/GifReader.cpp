// giflib through its record interface: the records up to the first image, then that image's
// lines one at a time. giflib is C and reports errors by return codes; the file is read through
// a callback that never lets an exception through it.
#include "platform/graphics/GifReader.h"

#include "platform/runtime/Exception.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/OutOfMemory.h"
#include "platform/runtime/ReadOnlyFile.h"
#include "platform/runtime/Texts.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace kv {

namespace {

struct FileSource {
    const ReadOnlyFile* file;
    std::uint64_t position = 0;
};

int ReadFromFile(GifFileType* gif, GifByteType* data, int length)
{
    auto* source = static_cast<FileSource*>(gif->UserData);
    try {
        const std::size_t count
            = source->file->ReadAt(source->position, std::span<std::uint8_t>(data, std::size_t(length)));
        source->position += count;
        return int(count);
    } catch (const Exception&) {
        return 0; // giflib takes a short read as the file's end
    }
}

// One reading of the file from its start, closed whichever way it ends.
struct GifSession {
    FileSource source;
    GifFileType* gif = nullptr;
    explicit GifSession(const ReadOnlyFile& file)
        : source {&file}
    {
    }
    GifSession(const GifSession&) = delete;
    GifSession& operator=(const GifSession&) = delete;
    ~GifSession()
    {
        if (gif)
            DGifCloseFile(gif, nullptr);
    }
};

// The first image as loading found it.
struct FirstImage {
    int screenWidth, screenHeight;
    int left, top, width, height; // its place on the screen, as declared
    bool interlaced;
    int transparent; // the transparent colour's index, or -1
    std::vector<std::uint32_t> colours; // 0xFFRRGGBB by index, 256 of them
};

const char* GifMessage(int code)
{
    const char* message = GifErrorString(code);
    return message ? message : "giflib error";
}

// Reads the screen and the records up to the first image's descriptor. Returns the giflib error
// code, or 0.
int OpenFirstImage(GifSession& session, FirstImage& image)
{
    int error = 0;
    session.gif = DGifOpen(&session.source, ReadFromFile, &error);
    if (!session.gif)
        return error ? error : D_GIF_ERR_NOT_ENOUGH_MEM;
    GifFileType* gif = session.gif;
    image.screenWidth = gif->SWidth;
    image.screenHeight = gif->SHeight;
    image.transparent = -1;
    for (int extensions = 0;;) {
        GifRecordType type;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR)
            return gif->Error;
        if (type == TERMINATE_RECORD_TYPE)
            return D_GIF_ERR_NO_IMAG_DSCR;
        if (type == IMAGE_DESC_RECORD_TYPE)
            break;
        if (type != EXTENSION_RECORD_TYPE || ++extensions > GifMaximumExtensions)
            return D_GIF_ERR_WRONG_RECORD;
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif, &code, &block) == GIF_ERROR)
            return gif->Error;
        if (code == GRAPHICS_EXT_FUNC_CODE && block) {
            GraphicsControlBlock control;
            if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
                image.transparent = control.TransparentColor;
        }
        while (block)
            if (DGifGetExtensionNext(gif, &block) == GIF_ERROR)
                return gif->Error;
    }
    if (DGifGetImageDesc(gif) == GIF_ERROR)
        return gif->Error;
    const GifImageDesc& desc = gif->Image;
    image.left = desc.Left;
    image.top = desc.Top;
    image.width = desc.Width;
    image.height = desc.Height;
    image.interlaced = desc.Interlace;
    // A screen of no size (some writers leave it 0) is the image's extent, as browsers take it.
    if (image.screenWidth == 0 || image.screenHeight == 0) {
        image.screenWidth = image.left + image.width;
        image.screenHeight = image.top + image.height;
    }
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    if (!map)
        return D_GIF_ERR_NO_COLOR_MAP;
    // Indexes past the colour table are black, as in browsers.
    image.colours.assign(256, 0xFF000000u);
    for (int i = 0; i < std::min(map->ColorCount, 256); ++i)
        image.colours[std::size_t(i)] = 0xFF000000u | std::uint32_t(map->Colors[i].Red) << 16
            | std::uint32_t(map->Colors[i].Green) << 8 | map->Colors[i].Blue;
    if (image.transparent >= 0 && image.transparent < 256)
        image.colours[std::size_t(image.transparent)] = 0;
    return 0;
}

FirstImage OpenOrFail(GifSession& session, const std::string& fileName)
{
    FirstImage image {};
    if (const int error = OpenFirstImage(session, image)) {
        if (error == D_GIF_ERR_NOT_ENOUGH_MEM)
            throw OutOfMemoryError("giflib");
        throw Exception(FormatText(Texts::GifError, {fileName}), GifMessage(error));
    }
    const auto tooLarge = [](int width, int height) {
        return std::uint64_t(width) * std::uint64_t(height) > GifMaximumPixels;
    };
    if (tooLarge(image.screenWidth, image.screenHeight) || tooLarge(image.width, image.height))
        throw Exception(
            FormatText(Texts::GifError, {fileName}), "Image size exceeds the limit of 2^27 pixels");
    if (image.screenWidth == 0 || image.screenHeight == 0)
        throw Exception(FormatText(Texts::GifError, {fileName}), "no pixels");
    return image;
}

// The image row that the n-th line of the data is.
int RowOfLine(const FirstImage& image, int line)
{
    if (!image.interlaced)
        return line;
    static constexpr int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        const int lines
            = image.height > start[pass] ? (image.height - start[pass] + step[pass] - 1) / step[pass] : 0;
        if (line < lines)
            return start[pass] + line * step[pass];
        line -= lines;
    }
    return image.height;
}

void ReadGifRegion(const std::string& fileName, const TRect& region, std::uint32_t* destination,
    std::ptrdiff_t destinationStride)
{
    if (region.IsEmpty())
        return;
    const ReadOnlyFile file = ReadOnlyFile::Open(fileName, ReadOnlyFile::Access::Sequential);
    GifSession session(file);
    const FirstImage image = OpenOrFail(session, fileName);
    for (int y = region.top; y < region.bottom; ++y)
        std::fill_n(destination + (y - region.top) * destinationStride, region.Width(), 0u);
    // The region's part of the image, in screen coordinates.
    const int left = std::max(region.left, image.left),
              right = std::min(region.right, image.left + image.width);
    const int top = std::max(region.top, image.top),
              bottom = std::min(region.bottom, image.top + image.height);
    if (left >= right || top >= bottom)
        return;
    std::vector<GifPixelType> line = AllocatingOrOutOfMemory(
        "GIF line", [&] { return std::vector<GifPixelType>(std::size_t(image.width)); });
    // Lines come in the data's order; a non-interlaced image needs none below the region.
    const int lines = image.interlaced ? image.height : bottom - image.top;
    int wanted = bottom - top; // how many of the region's rows are still to come
    for (int n = 0; n < lines && wanted > 0; ++n) {
        if (DGifGetLine(session.gif, line.data(), image.width) == GIF_ERROR)
            throw Exception(Texts::PictureIncomplete, GifMessage(session.gif->Error));
        const int y = image.top + RowOfLine(image, n);
        if (y < top || y >= bottom)
            continue;
        --wanted;
        std::uint32_t* row = destination + (y - region.top) * destinationStride;
        for (int x = left; x < right; ++x)
            row[x - region.left] = image.colours[line[std::size_t(x - image.left)]];
    }
}

} // namespace

bool IsGifSignature(std::span<const std::uint8_t> head)
{
    return head.size() >= 6
        && (std::memcmp(head.data(), "GIF87a", 6) == 0 || std::memcmp(head.data(), "GIF89a", 6) == 0);
}

PictureRecord ReadGifFile(const std::string& fileName)
{
    const ReadOnlyFile file = ReadOnlyFile::Open(fileName, ReadOnlyFile::Access::Sequential);
    GifSession session(file);
    const FirstImage image = OpenOrFail(session, fileName);
    PictureRecord record;
    record.width = image.screenWidth;
    record.height = image.screenHeight;
    record.alpha = true;
    record.readRegion = [fileName](const TRect& region, std::uint32_t* destination, std::ptrdiff_t stride) {
        ReadGifRegion(fileName, region, destination, stride);
    };
    return record;
}

} // namespace kv

// libwebp's decoders: the incremental one for a still picture, fed from the file, and the
// demultiplexer with the plain decoder for an animation's first frame. Both crop to a window a
// little larger than the region: libwebp's upsampler treats a cropped window's first and last
// rows and columns as the picture's edges, and starts a window only at even coordinates, so the
// margin is cut away afterwards and the region gets the pixels a whole decode gives. libwebp
// 1.2.4 misplaces a lossy picture's alpha (its ALPH chunk) in a window that starts below the
// first row: such a window starts at the top.
#include "platform/graphics/WebpReader.h"

#include "platform/graphics/ExifOrientation.h"
#include "platform/runtime/Exception.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/OutOfMemory.h"
#include "platform/runtime/ReadOnlyFile.h"
#include "platform/runtime/Texts.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

namespace kv {

namespace {

// The margin kept around a region while decoding (see the top of the file).
constexpr int CropMargin = 2;
// How much of the file the incremental decoder is given at a time. A lossy picture's decoder lets
// go of the data it has used; a lossless one's keeps them all and copies them at each block, so
// its blocks grow with what it holds, up to the larger size.
constexpr std::size_t FeedBlock = 64 * 1024;
constexpr std::size_t LargestLosslessFeedBlock = 8 * 1024 * 1024;
// The orientation sits in the EXIF data's first directory, near its start.
constexpr std::size_t ExifKept = 16384;

std::uint32_t LittleEndian(const std::uint8_t* bytes, int count)
{
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = value << 8 | bytes[i];
    return value;
}

// Where a chunk's payload lies in the file.
struct ChunkPlace {
    std::uint64_t offset = 0;
    std::uint32_t size = 0;
    bool found = false;
};

// What the container's chunks say, found by their headers alone.
struct WebpChunks {
    bool extended = false; // a VP8X chunk: the canvas size and the flags below come from it
    int canvasWidth = 0;
    int canvasHeight = 0;
    bool animated = false;
    bool alphaPlane = false; // an ALPH chunk: lossy pixels with alpha
    bool lossless = false; // a VP8L chunk
    ChunkPlace profile; // ICCP
    ChunkPlace exif; // EXIF
};

Exception WebpError(const std::string& fileName, const char* detail)
{
    return Exception(FormatText(Texts::WebpError, {fileName}), detail);
}

WebpChunks ReadChunks(const ReadOnlyFile& file, const std::string& fileName)
{
    const std::uint64_t fileSize = file.Size();
    std::array<std::uint8_t, 12> header {};
    if (file.ReadAt(0, header) < header.size() || !IsWebpSignature(header))
        throw WebpError(fileName, "no RIFF WEBP header");
    const std::uint64_t end
        = std::min<std::uint64_t>(fileSize, 8 + std::uint64_t(LittleEndian(&header[4], 4)));
    WebpChunks chunks;
    std::uint64_t position = 12;
    for (int count = 0; count < WebpMaximumChunks && position + 8 <= end; ++count) {
        std::array<std::uint8_t, 8> chunk {};
        if (file.ReadAt(position, chunk) < chunk.size())
            break;
        const std::uint32_t size = LittleEndian(&chunk[4], 4);
        const std::uint64_t payload = position + 8;
        const auto is = [&](const char* tag) { return std::memcmp(chunk.data(), tag, 4) == 0; };
        if (count == 0 && is("VP8X")) {
            std::array<std::uint8_t, 10> vp8x {};
            if (size < vp8x.size() || file.ReadAt(payload, vp8x) < vp8x.size())
                throw WebpError(fileName, "VP8X chunk too short");
            chunks.extended = true;
            chunks.animated = (vp8x[0] & 0x02) != 0;
            chunks.canvasWidth = int(LittleEndian(&vp8x[4], 3)) + 1;
            chunks.canvasHeight = int(LittleEndian(&vp8x[7], 3)) + 1;
        }
        chunks.alphaPlane = chunks.alphaPlane || is("ALPH");
        chunks.lossless = chunks.lossless || is("VP8L");
        ChunkPlace* place = is("ICCP") ? &chunks.profile : is("EXIF") ? &chunks.exif : nullptr;
        if (place && !place->found && payload + size <= end)
            *place = {payload, size, true};
        position = payload + size + (size & 1);
    }
    return chunks;
}

// The chunk's first `most` bytes (all of them when it is smaller).
std::vector<std::uint8_t> ChunkBytes(const ReadOnlyFile& file, const ChunkPlace& place, std::size_t most)
{
    std::vector<std::uint8_t> bytes(std::min<std::size_t>(place.size, most));
    bytes.resize(file.ReadAt(place.offset, bytes));
    return bytes;
}

int OrientationOf(const ReadOnlyFile& file, const ChunkPlace& exif)
{
    if (!exif.found)
        return UprightOrientation;
    std::vector<std::uint8_t> data = ChunkBytes(file, exif, ExifKept + ExifSignature.size());
    // The chunk holds the TIFF data alone; some writers put the JPEG segment's signature first.
    if (!std::equal(ExifSignature.begin(), ExifSignature.end(), data.begin(), data.end()))
        data.insert(data.begin(), ExifSignature.begin(), ExifSignature.end());
    return ReadExifOrientation(data);
}

// The picture's size and the animation flag: a VP8X chunk's canvas, or the bitstream's header.
void ReadSize(
    const ReadOnlyFile& file, const WebpChunks& chunks, const std::string& fileName, PictureRecord& record)
{
    if (chunks.extended) {
        record.width = chunks.canvasWidth;
        record.height = chunks.canvasHeight;
    } else {
        std::vector<std::uint8_t> head(4096);
        head.resize(file.ReadAt(0, head));
        WebPBitstreamFeatures features;
        if (WebPGetFeatures(head.data(), head.size(), &features) != VP8_STATUS_OK)
            throw WebpError(fileName, "unreadable bitstream header");
        record.width = features.width;
        record.height = features.height;
    }
    if (std::uint64_t(record.width) * std::uint64_t(record.height) > WebpMaximumPixels)
        throw WebpError(fileName, "Image size exceeds the limit of 2^27 pixels");
}

const char* StatusText(VP8StatusCode status)
{
    switch (status) {
    case VP8_STATUS_OUT_OF_MEMORY:
        return "out of memory";
    case VP8_STATUS_INVALID_PARAM:
        return "invalid parameter";
    case VP8_STATUS_BITSTREAM_ERROR:
        return "bitstream error";
    case VP8_STATUS_UNSUPPORTED_FEATURE:
        return "unsupported feature";
    case VP8_STATUS_NOT_ENOUGH_DATA:
        return "the data end early";
    default:
        return "decoding failed";
    }
}

[[noreturn]] void FailDecoding(VP8StatusCode status)
{
    if (status == VP8_STATUS_OUT_OF_MEMORY)
        throw OutOfMemoryError("libwebp");
    throw Exception(Texts::PictureIncomplete, StatusText(status));
}

// `region` grown by the margin inside 0, 0, width, height, starting at even coordinates (at the
// top for a lossy picture with alpha).
TRect DecodingWindow(const TRect& region, int width, int height, bool alphaPlane)
{
    return {std::max(0, region.left - CropMargin) & ~1,
        alphaPlane ? 0 : std::max(0, region.top - CropMargin) & ~1,
        std::min(width, region.right + CropMargin), std::min(height, region.bottom + CropMargin)};
}

// A decoder configuration that writes `window` of the picture as B, G, R, A (0xAARRGGBB) into
// `pixels`, one window row after another.
WebPDecoderConfig CroppingConfig(const TRect& window, std::vector<std::uint32_t>& pixels)
{
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config))
        throw Exception(Texts::PictureIncomplete, "libwebp version mismatch");
    config.options.use_cropping = 1;
    config.options.crop_left = window.left;
    config.options.crop_top = window.top;
    config.options.crop_width = window.Width();
    config.options.crop_height = window.Height();
    config.output.colorspace = MODE_BGRA;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = reinterpret_cast<std::uint8_t*>(pixels.data());
    config.output.u.RGBA.stride = window.Width() * 4;
    config.output.u.RGBA.size = pixels.size() * 4;
    return config;
}

// Feeds the file to the incremental decoder until the window's last row is out.
void DecodeStill(const ReadOnlyFile& file, WebPDecoderConfig& config, int windowHeight, bool lossless)
{
    const std::unique_ptr<WebPIDecoder, void (*)(WebPIDecoder*)> decoder(
        WebPIDecode(nullptr, 0, &config), WebPIDelete);
    if (!decoder)
        throw OutOfMemoryError("libwebp");
    std::vector<std::uint8_t> block(FeedBlock);
    std::uint64_t position = 0;
    for (;;) {
        const std::size_t count = file.ReadAt(position, block);
        if (count == 0)
            FailDecoding(VP8_STATUS_NOT_ENOUGH_DATA);
        position += count;
        const VP8StatusCode status = WebPIAppend(decoder.get(), block.data(), count);
        if (lossless && block.size() < LargestLosslessFeedBlock)
            block.resize(std::min<std::size_t>(
                LargestLosslessFeedBlock, std::max<std::size_t>(block.size(), position)));
        if (status == VP8_STATUS_OK)
            return;
        if (status != VP8_STATUS_SUSPENDED)
            FailDecoding(status);
        // The decoder goes on through the rows below the window: they are not wanted.
        int rowsOut = 0;
        if (WebPIDecGetRGB(decoder.get(), &rowsOut, nullptr, nullptr, nullptr) && rowsOut >= windowHeight)
            return;
    }
}

void CopyWindow(const std::vector<std::uint32_t>& pixels, const TRect& window, const TRect& region,
    std::uint32_t* destination, std::ptrdiff_t destinationStride)
{
    for (int y = region.top; y < region.bottom; ++y)
        std::copy_n(pixels.data() + std::size_t(y - window.top) * std::size_t(window.Width())
                + (region.left - window.left),
            region.Width(), destination + (y - region.top) * destinationStride);
}

// What a still picture's region reads need of what loading found.
struct StillPicture {
    int width;
    int height;
    bool alphaPlane;
    bool lossless;
};

void ReadStillRegion(const std::string& fileName, const StillPicture& picture, const TRect& region,
    std::uint32_t* destination, std::ptrdiff_t destinationStride)
{
    const ReadOnlyFile file = ReadOnlyFile::Open(fileName, ReadOnlyFile::Access::Sequential);
    const TRect window = DecodingWindow(region, picture.width, picture.height, picture.alphaPlane);
    std::vector<std::uint32_t> pixels = AllocatingOrOutOfMemory("WebP window", [&] {
        return std::vector<std::uint32_t>(std::size_t(window.Width()) * std::size_t(window.Height()));
    });
    WebPDecoderConfig config = CroppingConfig(window, pixels);
    DecodeStill(file, config, window.Height(), picture.lossless);
    CopyWindow(pixels, window, region, destination, destinationStride);
}

// An animation's first frame on its canvas, transparent (0) outside the frame.
void ReadAnimationRegion(const std::string& fileName, const TRect& region, std::uint32_t* destination,
    std::ptrdiff_t destinationStride)
{
    const ReadOnlyFile file = ReadOnlyFile::Open(fileName, ReadOnlyFile::Access::Sequential);
    const std::uint64_t size = file.Size();
    if (size > WebpMaximumAnimationBytes)
        throw Exception(Texts::PictureIncomplete, "animation larger than 256 MiB");
    std::vector<std::uint8_t> bytes = AllocatingOrOutOfMemory(
        "WebP animation", [&] { return std::vector<std::uint8_t>(std::size_t(size)); });
    bytes.resize(file.ReadAt(0, bytes));
    const WebPData data {bytes.data(), bytes.size()};
    const std::unique_ptr<WebPDemuxer, void (*)(WebPDemuxer*)> demuxer(WebPDemux(&data), WebPDemuxDelete);
    WebPIterator frame;
    if (!demuxer || !WebPDemuxGetFrame(demuxer.get(), 1, &frame))
        throw Exception(Texts::PictureIncomplete, "no first frame");
    const TRect placed {
        frame.x_offset, frame.y_offset, frame.x_offset + frame.width, frame.y_offset + frame.height};
    const TRect framed {std::max(region.left, placed.left), std::max(region.top, placed.top),
        std::min(region.right, placed.right), std::min(region.bottom, placed.bottom)};
    for (int y = region.top; y < region.bottom; ++y)
        std::fill_n(destination + (y - region.top) * destinationStride, region.Width(), 0u);
    if (framed.IsEmpty()) {
        WebPDemuxReleaseIterator(&frame);
        return;
    }
    // In the frame's own coordinates.
    const TRect inFrame {framed.left - placed.left, framed.top - placed.top, framed.right - placed.left,
        framed.bottom - placed.top};
    const TRect window = DecodingWindow(inFrame, frame.width, frame.height, frame.has_alpha != 0);
    std::vector<std::uint32_t> pixels(std::size_t(window.Width()) * std::size_t(window.Height()));
    WebPDecoderConfig config = CroppingConfig(window, pixels);
    const VP8StatusCode status = WebPDecode(frame.fragment.bytes, frame.fragment.size, &config);
    WebPDemuxReleaseIterator(&frame);
    if (status != VP8_STATUS_OK)
        FailDecoding(status);
    CopyWindow(pixels, window, inFrame,
        destination + (framed.top - region.top) * destinationStride + (framed.left - region.left),
        destinationStride);
}

} // namespace

bool IsWebpSignature(std::span<const std::uint8_t> head)
{
    return head.size() >= 12 && std::memcmp(head.data(), "RIFF", 4) == 0
        && std::memcmp(head.data() + 8, "WEBP", 4) == 0;
}

PictureRecord ReadWebpFile(const std::string& fileName)
{
    const ReadOnlyFile file = ReadOnlyFile::Open(fileName);
    const WebpChunks chunks = ReadChunks(file, fileName);
    PictureRecord record;
    ReadSize(file, chunks, fileName, record);
    record.orientation = OrientationOf(file, chunks.exif);
    record.alpha = true;
    if (chunks.profile.found && chunks.profile.size <= MaximumColourProfileSize)
        record.colourProfile = ChunkBytes(file, chunks.profile, chunks.profile.size);
    if (chunks.animated) {
        record.readRegion
            = [fileName](const TRect& region, std::uint32_t* destination, std::ptrdiff_t stride) {
                  ReadAnimationRegion(fileName, region, destination, stride);
              };
    } else {
        const StillPicture picture {record.width, record.height, chunks.alphaPlane, chunks.lossless};
        record.readRegion
            = [fileName, picture](const TRect& region, std::uint32_t* destination, std::ptrdiff_t stride) {
                  ReadStillRegion(fileName, picture, region, destination, stride);
              };
    }
    return record;
}

} // namespace kv

// TJPEGImage: keeps the compressed file, decodes the region a draw asks for and keeps it for the
// next draw, and encodes an assigned bitmap. The libjpeg work is in JpegDecoder and JpegEncoder.
#include "platform/graphics/TJPEGImage.h"

#include "platform/graphics/JpegDecoder.h"
#include "platform/graphics/JpegEncoder.h"
#include "platform/graphics/TBitmap.h"
#include "platform/runtime/AtomicFile.h"
#include "platform/runtime/Exception.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/Texts.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

namespace kv {

struct TJPEGImage::State {
    std::vector<std::uint8_t> compressed;
    JpegHeader header;
    // The last decoded region and its pixels (row stride: the region's width); after Assign,
    // the whole picture.
    TRect decodedRegion;
    std::vector<std::uint32_t> decoded;
    // Set while a decode runs and left set when it fails: `decoded` then holds what came before
    // the error (black after it), and later draws show that without decoding again.
    bool decodingFailed = false;
    // The pixels came from Assign: they are the picture, and what Encode writes.
    bool assigned = false;
};

namespace {

// New pixels are black, as the rows of a picture whose decoding stopped early stay.
std::vector<std::uint32_t> BlackPixels(int width, int height)
{
    try {
        return std::vector<std::uint32_t>(std::size_t(width) * std::size_t(height));
    } catch (const std::bad_alloc&) {
        throw Exception(SystemErrorText(Texts::OutOfMemoryCode), "JPEG pixels");
    }
}

bool Contains(const TRect& outer, const TRect& inner)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right
        && inner.bottom <= outer.bottom;
}

std::vector<std::uint8_t> ReadWholeFile(const std::string& fileName)
{
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(
        std::fopen(fileName.c_str(), "rb"), std::fclose);
    if (!file)
        throw Exception(FormatText(Texts::FileCannotOpen, {fileName}), std::strerror(errno));
    std::vector<std::uint8_t> bytes;
    if (std::fseek(file.get(), 0, SEEK_END) == 0) {
        if (const long size = std::ftell(file.get()); size > 0)
            bytes.reserve(std::size_t(size)); // a hint only: reading goes on to the real end
        std::rewind(file.get());
    }
    std::uint8_t chunk[64 * 1024];
    while (const std::size_t count = std::fread(chunk, 1, sizeof chunk, file.get()))
        bytes.insert(bytes.end(), chunk, chunk + count);
    if (std::ferror(file.get()))
        throw Exception(FormatText(Texts::FileCannotOpen, {fileName}), "read failed");
    return bytes;
}

// Pixels outside the kept region (a draw after a failed decode) are black.
void CopyKeptPixels(const TRect& kept, const std::vector<std::uint32_t>& pixels, const TRect& region,
    std::uint32_t* destination, std::ptrdiff_t destinationStride)
{
    const TRect overlap = kept.Intersect(region);
    for (int y = region.top; y < region.bottom; ++y) {
        std::uint32_t* row = destination + (y - region.top) * destinationStride;
        std::fill(row, row + region.Width(), clBlack);
        if (overlap.IsEmpty() || y < overlap.top || y >= overlap.bottom)
            continue;
        const std::uint32_t* source = pixels.data() + std::size_t(y - kept.top) * std::size_t(kept.Width())
            + std::size_t(overlap.left - kept.left);
        std::copy(source, source + overlap.Width(), row + (overlap.left - region.left));
    }
}

} // namespace

TJPEGImage::TJPEGImage()
    : m_state(std::make_unique<State>())
{
}

TJPEGImage::~TJPEGImage() = default;

int TJPEGImage::Width() const
{
    return m_state->header.width;
}
int TJPEGImage::Height() const
{
    return m_state->header.height;
}
bool TJPEGImage::Grayscale() const
{
    return m_state->header.grayscale;
}
bool TJPEGImage::ProgressiveEncoding() const
{
    return m_state->header.progressive;
}

void TJPEGImage::Assign(const TBitmap& source)
{
    auto state = std::make_unique<State>();
    const int width = source.Width();
    const int height = source.Height();
    state->header = {width, height, false, false};
    state->decoded = BlackPixels(width, height);
    for (int y = 0; y < height; ++y)
        std::memcpy(
            &state->decoded[std::size_t(y) * std::size_t(width)], source.ScanLine(y), std::size_t(width) * 4);
    state->decodedRegion = {0, 0, width, height};
    state->assigned = true;
    m_state = std::move(state);
}

void TJPEGImage::LoadFromFile(const std::string& fileName)
{
    LoadFromBytes(ReadWholeFile(fileName));
}

void TJPEGImage::LoadFromBytes(std::vector<std::uint8_t> bytes)
{
    auto state = std::make_unique<State>();
    // An empty file is a picture without a size; its first draw reports libjpeg's error for it.
    if (!bytes.empty())
        state->header = ReadJpegHeader(bytes);
    state->compressed = std::move(bytes);
    m_state = std::move(state);
}

std::vector<std::uint8_t> TJPEGImage::Encode() const
{
    const State& state = *m_state;
    // A loaded file is written as it was read.
    if (!state.assigned && !state.compressed.empty())
        return state.compressed;
    const int width = state.header.width;
    return EncodeJpeg(state.decoded.data(), width, state.header.height, width, m_quality);
}

void TJPEGImage::SaveToFile(const std::string& fileName)
{
    const std::vector<std::uint8_t> bytes = Encode();
    WriteFileAtomically(fileName, bytes);
}

void TJPEGImage::ReadRegion(const TRect& region, std::uint32_t* destination, std::ptrdiff_t destinationStride)
{
    State& state = *m_state;
    assert(region.IsEmpty() || Contains({0, 0, Width(), Height()}, region));

    // A picture without a size still has its one decode: the first draw of an empty file fails
    // the way libjpeg fails on empty input.
    const bool sizeless = state.header.width == 0;
    if (!state.assigned && !state.decodingFailed
        && (sizeless || (!region.IsEmpty() && !Contains(state.decodedRegion, region)))) {
        state.decoded = BlackPixels(region.Width(), region.Height());
        state.decodedRegion = region;
        state.decodingFailed = true;
        DecodeJpegRegion(state.compressed, region, state.decoded.data(), region.Width());
        state.decodingFailed = false;
    }
    CopyKeptPixels(state.decodedRegion, state.decoded, region, destination, destinationStride);
}

} // namespace kv

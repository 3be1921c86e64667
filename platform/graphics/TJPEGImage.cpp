// TJPEGImage: keeps the compressed file open (or the bytes it was given), decodes the region a
// draw asks for straight into the draw's target, and encodes an assigned bitmap. The libjpeg
// work is in JpegDecoder and JpegEncoder. The headers fill the picture's record; turning a photo
// with an EXIF orientation upright is the picture pipeline's step, like every format's.
#include "platform/graphics/TJPEGImage.h"

#include "platform/graphics/JpegDecoder.h"
#include "platform/graphics/JpegEncoder.h"
#include "platform/graphics/JpegErrors.h"
#include "platform/graphics/PicturePipeline.h"

#include "platform/graphics/TBitmap.h"
#include "platform/runtime/AtomicFile.h"
#include "platform/runtime/Exception.h"
#include "platform/runtime/OutOfMemory.h"
#include "platform/runtime/ReadOnlyFile.h"

#include <jerror.h>

#include <algorithm>
#include <cassert>
#include <variant>

namespace kv {

struct TJPEGImage::State {
    // The compressed data: the loaded file, kept open and read again at each decode, so that
    // memory does not grow with the file (a decode reads it through a small buffer) — or the
    // bytes given to LoadFromBytes (none before anything is loaded).
    std::variant<std::vector<std::uint8_t>, ReadOnlyFile> compressed;
    // The stored picture's size and orientation from the headers, and the reader of its regions.
    // The regions below are the upright picture's.
    PictureRecord record;
    // The first draw decodes straight into its target and keeps only its region's bounds; a later
    // draw inside that region decodes it once more into `decoded`, which then serves every draw
    // inside it.
    TRect drawnRegion;
    TRect decodedRegion;
    std::vector<std::uint32_t> decoded;
    // Set when a decode fails: `decoded` then holds what came before the error (black after it),
    // and later draws show that without decoding again.
    bool decodingFailed = false;
    // Set when a decode had to fill in missing or damaged data.
    bool dataMissing = false;
    // The pixels from Assign (shared with the bitmap until it changes): the whole picture, and
    // what Encode writes. Only an assigned picture has them.
    std::shared_ptr<const PixelBuffer> assignedPixels;

    bool Assigned() const { return assignedPixels != nullptr; }
    // A loaded file or bytes that hold no picture (0 bytes), or nothing loaded.
    bool Sizeless() const { return record.width == 0; }
};

namespace {

// New pixels are black, as the rows of a picture whose decoding stopped early stay.
std::vector<std::uint32_t> BlackPixels(int width, int height)
{
    return AllocatingOrOutOfMemory(
        "JPEG pixels", [&] { return std::vector<std::uint32_t>(std::size_t(width) * std::size_t(height)); });
}

bool Contains(const TRect& outer, const TRect& inner)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right
        && inner.bottom <= outer.bottom;
}

// The whole file from its start, as it is now; reading goes on to the real end whatever its size.
std::vector<std::uint8_t> ReadWholeFile(const ReadOnlyFile& file)
{
    std::vector<std::uint8_t> bytes;
    AllocatingOrOutOfMemory("JPEG file bytes", [&] { bytes.reserve(std::size_t(file.Size())); });
    std::uint8_t chunk[64 * 1024];
    for (std::uint64_t position = 0;;) {
        std::size_t count = 0;
        try {
            count = file.ReadAt(position, chunk);
        } catch (const Exception& error) {
            throw Exception(JpegErrorText(JERR_FILE_READ), error.Detail());
        }
        if (count == 0)
            return bytes;
        bytes.insert(bytes.end(), chunk, chunk + count);
        position += count;
    }
}

// The record of a JPEG from its headers: no alpha, the EXIF orientation, the colour profile.
PictureRecord RecordOf(JpegHeader header)
{
    PictureRecord record;
    record.width = header.width;
    record.height = header.height;
    record.orientation = header.orientation;
    record.colours = header.cmyk ? PictureColours::Cmyk
        : header.grayscale       ? PictureColours::Grey
                                 : PictureColours::Rgb;
    record.colourProfile = std::move(header.colourProfile);
    return record;
}

// Pixels outside the kept region (a draw after a failed decode) are black.
void CopyKeptPixels(const TRect& kept, const std::uint32_t* pixels, const TRect& region,
    std::uint32_t* destination, std::ptrdiff_t destinationStride)
{
    const TRect overlap = kept.Intersect(region);
    for (int y = region.top; y < region.bottom; ++y) {
        std::uint32_t* row = destination + (y - region.top) * destinationStride;
        std::fill(row, row + region.Width(), clBlack);
        if (overlap.IsEmpty() || y < overlap.top || y >= overlap.bottom)
            continue;
        const std::uint32_t* source = pixels + std::size_t(y - kept.top) * std::size_t(kept.Width())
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
    return UprightWidth(m_state->record);
}
int TJPEGImage::Height() const
{
    return UprightHeight(m_state->record);
}

void TJPEGImage::Assign(const TBitmap& source)
{
    auto state = std::make_unique<State>();
    state->record.width = source.Width();
    state->record.height = source.Height();
    state->assignedPixels = source.SharedPixels();
    m_state = std::move(state);
}

void TJPEGImage::LoadFromFile(const std::string& fileName)
{
    auto state = std::make_unique<State>();
    ReadOnlyFile file = ReadOnlyFile::Open(fileName, ReadOnlyFile::Access::Sequential);
    // An empty file is a picture without a size; its first draw reports libjpeg's error for it.
    if (file.Size() > 0)
        state->record = RecordOf(ReadJpegHeader(file));
    state->compressed = std::move(file);
    m_state = std::move(state);
    ReadFromCompressed();
}

void TJPEGImage::LoadFromBytes(std::vector<std::uint8_t> bytes)
{
    auto state = std::make_unique<State>();
    // An empty file is a picture without a size; its first draw reports libjpeg's error for it.
    if (!bytes.empty())
        state->record = RecordOf(ReadJpegHeader(bytes));
    state->compressed = std::move(bytes);
    m_state = std::move(state);
    ReadFromCompressed();
}

std::vector<std::uint8_t> TJPEGImage::Encode() const
{
    const State& state = *m_state;
    // A loaded picture is written as it is.
    if (!state.Assigned() && !state.Sizeless()) {
        if (const auto* file = std::get_if<ReadOnlyFile>(&state.compressed))
            return ReadWholeFile(*file);
        return std::get<std::vector<std::uint8_t>>(state.compressed);
    }
    const int width = state.record.width;
    const std::uint32_t* pixels = state.Assigned() ? state.assignedPixels->data() : nullptr;
    return EncodeJpeg(pixels, width, state.record.height, width, m_quality);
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

    if (state.Assigned()) {
        CopyKeptPixels(
            {0, 0, Width(), Height()}, state.assignedPixels->data(), region, destination, destinationStride);
        return;
    }
    // A picture without a size still has its one decode: the first draw of an empty file fails
    // the way libjpeg fails on empty input.
    const bool sizeless = state.Sizeless();
    const bool kept = state.decodingFailed || (!sizeless && Contains(state.decodedRegion, region));
    if (kept || (region.IsEmpty() && !sizeless)) {
        CopyKeptPixels(state.decodedRegion, state.decoded.data(), region, destination, destinationStride);
        return;
    }
    if (sizeless || Contains(state.drawnRegion, region)) {
        // Drawn before: this time the region is kept for the draws after.
        state.decoded = BlackPixels(region.Width(), region.Height());
        state.decodedRegion = region;
        try {
            Decode(region, state.decoded.data(), region.Width());
        } catch (...) {
            state.decodingFailed = true;
            throw;
        }
        CopyKeptPixels(state.decodedRegion, state.decoded.data(), region, destination, destinationStride);
        return;
    }
    // The first draw of a region: decoded into the target, which holds black where the decoding
    // gives nothing. When it fails, what it wrote is kept: later draws show that without decoding again.
    for (int y = 0; y < region.Height(); ++y)
        std::fill_n(destination + y * destinationStride, region.Width(), clBlack);
    try {
        Decode(region, destination, destinationStride);
    } catch (const Exception&) {
        state.decoded = BlackPixels(region.Width(), region.Height());
        state.decodedRegion = region;
        state.decodingFailed = true;
        for (int y = 0; y < region.Height(); ++y)
            std::copy_n(destination + y * destinationStride, region.Width(),
                state.decoded.data() + std::size_t(y) * std::size_t(region.Width()));
        throw;
    }
    state.drawnRegion = region;
}

void TJPEGImage::ReadFromCompressed()
{
    State* state = m_state.get();
    state->record.readRegion = [state](
                                   const TRect& region, std::uint32_t* destination, std::ptrdiff_t stride) {
        // libjpeg fills in data that are missing or damaged; that is noted, not raised.
        const bool dataMissing = std::visit(
            [&](const auto& compressed) { return DecodeJpegRegion(compressed, region, destination, stride); },
            state->compressed);
        state->dataMissing = state->dataMissing || dataMissing;
    };
}

void TJPEGImage::Decode(const TRect& region, std::uint32_t* destination, std::ptrdiff_t destinationStride)
{
    ReadFinishedRegion(m_state->record, region, destination, destinationStride);
}

bool TJPEGImage::DataMissing() const
{
    return m_state->dataMissing;
}

} // namespace kv

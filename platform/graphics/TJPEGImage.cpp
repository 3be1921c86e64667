// TJPEGImage: keeps the compressed file open (or the bytes it was given), decodes the region a
// draw asks for straight into the draw's target, and encodes an assigned bitmap. The libjpeg
// work is in JpegDecoder and JpegEncoder.
#include "platform/graphics/TJPEGImage.h"

#include "platform/graphics/JpegDecoder.h"
#include "platform/graphics/JpegEncoder.h"
#include "platform/graphics/JpegErrors.h"

#include "platform/graphics/TBitmap.h"
#include "platform/runtime/AtomicFile.h"
#include "platform/runtime/Exception.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/Texts.h"
#include <jerror.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstring>
#include <new>

namespace kv {

namespace {

// An open file descriptor, closed with its owner.
class FileDescriptor {
public:
    FileDescriptor() = default;
    ~FileDescriptor()
    {
        if (m_descriptor >= 0)
            close(m_descriptor);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return m_descriptor; }
    void Reset(int descriptor)
    {
        if (m_descriptor >= 0)
            close(m_descriptor);
        m_descriptor = descriptor;
    }

private:
    int m_descriptor = -1;
};

} // namespace

struct TJPEGImage::State {
    // The compressed data: the loaded file, kept open and read again at each decode, so that
    // memory does not grow with the file (a decode reads it through a small buffer) — or the
    // bytes given to LoadFromBytes.
    FileDescriptor file;
    std::uint64_t fileSize = 0;
    std::vector<std::uint8_t> compressed;
    JpegHeader header;
    // The first draw decodes straight into its target and keeps only its region's bounds; a later
    // draw inside that region decodes it once more into `decoded`, which then serves every draw
    // inside it.
    TRect drawnRegion;
    TRect decodedRegion;
    std::vector<std::uint32_t> decoded;
    // Set while a decode runs and left set when it fails: `decoded` then holds what came before
    // the error (black after it), and later draws show that without decoding again.
    bool decodingFailed = false;
    // The pixels came from Assign (shared with the bitmap until it changes): they are the whole
    // picture, and what Encode writes.
    bool assigned = false;
    std::shared_ptr<const PixelBuffer> assignedPixels;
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

// The whole file from its start, as it is now; reading goes on to the real end whatever its size was.
std::vector<std::uint8_t> ReadWholeFile(int descriptor, std::uint64_t sizeHint)
{
    std::vector<std::uint8_t> bytes;
    try {
        bytes.reserve(std::size_t(sizeHint));
    } catch (const std::exception&) {
        throw Exception(SystemErrorText(Texts::OutOfMemoryCode), "JPEG file bytes");
    }
    std::uint8_t chunk[64 * 1024];
    for (off_t position = 0;;) {
        const ssize_t count = pread(descriptor, chunk, sizeof chunk, position);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            throw Exception(JpegErrorText(JERR_FILE_READ), std::strerror(errno));
        if (count == 0)
            return bytes;
        bytes.insert(bytes.end(), chunk, chunk + count);
        position += count;
    }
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
    state->assignedPixels = source.SharedPixels();
    state->decodedRegion = {0, 0, width, height};
    state->assigned = true;
    m_state = std::move(state);
}

void TJPEGImage::LoadFromFile(const std::string& fileName)
{
    auto state = std::make_unique<State>();
    state->file.Reset(open(fileName.c_str(), O_RDONLY | O_CLOEXEC));
    if (state->file.Get() < 0)
        throw Exception(FormatText(Texts::FileCannotOpen, {fileName}), std::strerror(errno));
    struct stat status { };
    if (fstat(state->file.Get(), &status) != 0 || S_ISDIR(status.st_mode))
        throw Exception(FormatText(Texts::FileCannotOpen, {fileName}), "not a readable file");
    state->fileSize = std::uint64_t(status.st_size);
    // An empty file is a picture without a size; its first draw reports libjpeg's error for it.
    if (state->fileSize > 0) {
        posix_fadvise(state->file.Get(), 0, 0, POSIX_FADV_SEQUENTIAL);
        state->header = ReadJpegHeader(JpegFile {state->file.Get()});
    }
    m_state = std::move(state);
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
    // A loaded file is written as it is.
    if (!state.assigned && state.file.Get() >= 0 && state.fileSize > 0)
        return ReadWholeFile(state.file.Get(), state.fileSize);
    if (!state.assigned && !state.compressed.empty())
        return state.compressed;
    const int width = state.header.width;
    const std::uint32_t* pixels = state.assignedPixels ? state.assignedPixels->data() : nullptr;
    return EncodeJpeg(pixels, width, state.header.height, width, m_quality);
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
    const bool kept
        = state.assigned || state.decodingFailed || (!sizeless && Contains(state.decodedRegion, region));
    if (kept || (region.IsEmpty() && !sizeless)) {
        CopyKeptPixels(state.decodedRegion,
            state.assigned ? state.assignedPixels->data() : state.decoded.data(), region, destination,
            destinationStride);
        return;
    }
    if (sizeless || Contains(state.drawnRegion, region)) {
        // Drawn before: this time the region is kept for the draws after.
        state.decoded = BlackPixels(region.Width(), region.Height());
        state.decodedRegion = region;
        state.decodingFailed = true;
        Decode(region, state.decoded.data(), region.Width());
        state.decodingFailed = false;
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

void TJPEGImage::Decode(const TRect& region, std::uint32_t* destination, std::ptrdiff_t destinationStride)
{
    const State& state = *m_state;
    if (state.file.Get() >= 0)
        DecodeJpegRegion(JpegFile {state.file.Get()}, region, destination, destinationStride);
    else
        DecodeJpegRegion(state.compressed, region, destination, destinationStride);
}

} // namespace kv

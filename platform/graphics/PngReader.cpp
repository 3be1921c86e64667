// libpng through its row interface. libpng reports errors by long-jumping out of its calls: every
// call that may fail runs in a function whose frames up to the setjmp hold nothing with a
// destructor, and the error becomes the platform's exception only after the jump.
#include "platform/graphics/PngReader.h"

#include "platform/graphics/ExifOrientation.h"
#include "platform/runtime/Exception.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/OutOfMemory.h"
#include "platform/runtime/ReadOnlyFile.h"
#include "platform/runtime/Texts.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <vector>

namespace kv {

namespace {

// One reading of the file, from its start: libpng's structures, the file and where it stands.
struct PngSession {
    png_structp png = nullptr;
    png_infop info = nullptr;
    const ReadOnlyFile* file = nullptr;
    std::uint64_t position = 0;
    char message[200] = {}; // libpng's error message, or the read failure's
};

[[noreturn]] void Fail(png_structp png, png_const_charp message)
{
    auto* session = static_cast<PngSession*>(png_get_error_ptr(png));
    std::strncpy(session->message, message, sizeof session->message - 1);
    png_longjmp(png, 1);
}

// Warnings (an ancillary chunk with a bad CRC, which libpng drops) are not failures.
void Ignore(png_structp, png_const_charp) { }

void ReadFromFile(png_structp png, png_bytep data, png_size_t length)
{
    auto* session = static_cast<PngSession*>(png_get_io_ptr(png));
    std::size_t count = 0;
    bool failed = false;
    try {
        count = session->file->ReadAt(session->position, std::span<std::uint8_t>(data, length));
    } catch (const Exception&) {
        failed = true;
    }
    // Outside the catch block: the exception is gone before libpng jumps.
    if (failed)
        png_error(png, "Read Error");
    session->position += count;
    if (count < length)
        png_error(png, "Read Error: the file ends early");
}

// Frees libpng's structures whichever way the session ends.
struct SessionEnd {
    PngSession& session;
    ~SessionEnd() { png_destroy_read_struct(&session.png, session.info ? &session.info : nullptr, nullptr); }
};

Exception PngError(const std::string& fileName, const PngSession& session)
{
    if (std::strstr(session.message, "ut of memory"))
        return OutOfMemoryError(session.message);
    return Exception(FormatText(Texts::PngError, {fileName}), session.message);
}

void StartSession(PngSession& session, const ReadOnlyFile& file)
{
    session.file = &file;
    session.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &session, Fail, Ignore);
    if (!session.png)
        throw OutOfMemoryError("libpng");
    session.info = png_create_info_struct(session.png);
    if (!session.info)
        throw OutOfMemoryError("libpng");
    png_set_read_fn(session.png, &session, ReadFromFile);
    png_set_user_limits(session.png, PngMaximumSide, PngMaximumSide);
    png_set_chunk_malloc_max(session.png, PngMaximumChunkBytes);
    png_set_chunk_cache_max(session.png, PngMaximumChunks);
    // libpng allocates the declared length of these chunks before reading them, past the chunk
    // limit: a few bytes declaring a 1 GiB text would take 1 GiB. None changes the pixels, so
    // they are skipped unread; eXIf is kept as an unknown chunk instead, which the limit bounds.
    static constexpr png_byte skipped[] = {'t', 'E', 'X', 't', '\0', 'z', 'T', 'X', 't', '\0', 'i', 'T', 'X',
        't', '\0', 's', 'P', 'L', 'T', '\0', 'p', 'C', 'A', 'L', '\0', 's', 'C', 'A', 'L', '\0'};
    png_set_keep_unknown_chunks(session.png, PNG_HANDLE_CHUNK_NEVER, skipped, int(sizeof skipped / 5));
    static constexpr png_byte exif[] = {'e', 'X', 'I', 'f', '\0'};
    png_set_keep_unknown_chunks(session.png, PNG_HANDLE_CHUNK_ALWAYS, exif, 1);
}

// The first eXIf chunk's data, kept as an unknown chunk (null when there is none).
std::span<const png_byte> ExifChunk(png_structp png, png_infop info)
{
    png_unknown_chunkp chunks = nullptr;
    const int count = png_get_unknown_chunks(png, info, &chunks);
    for (int i = 0; i < count; ++i)
        if (std::memcmp(chunks[i].name, "eXIf", 4) == 0 && chunks[i].data)
            return {chunks[i].data, chunks[i].size};
    return {};
}

struct PngHeaders {
    png_uint_32 width;
    png_uint_32 height;
    int interlaced;
    int orientation;
    bool tooLarge;
    bool grey; // grey or grey and alpha, though expanded to BGRA like any other
};

// Reads up to the first image data and sets the transformations to 8-bit BGRA. False after a
// libpng error (its message is in the session).
bool ReadHeaders(PngSession& session, PngHeaders& headers)
{
    png_structp png = session.png;
    png_infop info = session.info;
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_info(png, info);
    headers.width = png_get_image_width(png, info);
    headers.height = png_get_image_height(png, info);
    headers.interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    headers.tooLarge = std::uint64_t(headers.width) * headers.height > PngMaximumPixels;
    headers.orientation = UprightOrientation;
    headers.grey = (png_get_color_type(png, info) & PNG_COLOR_MASK_COLOR) == 0;
    if (const std::span<const png_byte> exif = ExifChunk(png, info); !exif.empty()) {
        // The chunk holds the TIFF data of an EXIF segment, without the segment's signature. The
        // orientation sits in the first directory, near the start: a cut-off tail is no loss.
        std::uint8_t segment[ExifSignature.size() + 16384];
        const std::size_t kept = std::min<std::size_t>(exif.size(), sizeof segment - ExifSignature.size());
        std::memcpy(segment, ExifSignature.data(), ExifSignature.size());
        std::memcpy(segment + ExifSignature.size(), exif.data(), kept);
        headers.orientation = ReadExifOrientation({segment, ExifSignature.size() + kept});
    }
    png_set_expand(png); // palettes to RGB, grey below 8 bits to 8, tRNS to alpha
    png_set_scale_16(png); // 16-bit samples rounded to 8 bits
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png); // B, G, R, A in memory: 0xAARRGGBB
    if (headers.interlaced)
        png_set_interlace_handling(png);
    png_read_update_info(png, info);
    return true;
}

// Where a region's rows go: the window `region` of each picture row, kept in `window` (row r at
// window + r * stride); `row` is one whole picture row for libpng to write into.
struct RowTarget {
    TRect region;
    std::uint32_t* window;
    std::ptrdiff_t stride;
    png_bytep row;
};

void CopyOut(const RowTarget& target, int y)
{
    std::memcpy(target.window + (y - target.region.top) * target.stride,
        target.row + std::size_t(target.region.left) * 4, std::size_t(target.region.Width()) * 4);
}

void CopyIn(const RowTarget& target, int y)
{
    std::memcpy(target.row + std::size_t(target.region.left) * 4,
        target.window + (y - target.region.top) * target.stride, std::size_t(target.region.Width()) * 4);
}

// Reads the rows down to the region's last and copies its window out. False after a libpng error.
bool ReadRows(PngSession& session, const PngHeaders& headers, const RowTarget& target)
{
    png_structp png = session.png;
    if (setjmp(png_jmpbuf(png)))
        return false;
    if (!headers.interlaced) {
        for (int y = 0; y < target.region.bottom; ++y) {
            png_read_row(png, target.row, nullptr);
            if (y >= target.region.top)
                CopyOut(target, y);
        }
        return true;
    }
    // Each pass covers the whole picture and writes only its own pixels of a row: the region's
    // window of the earlier passes is put back into the row before the pass adds its pixels.
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < int(headers.height); ++y) {
            const bool kept = y >= target.region.top && y < target.region.bottom;
            if (kept)
                CopyIn(target, y);
            png_read_row(png, target.row, nullptr);
            if (kept)
                CopyOut(target, y);
        }
    }
    return true;
}

PngHeaders OpenHeaders(PngSession& session, const ReadOnlyFile& file, const std::string& fileName)
{
    StartSession(session, file);
    PngHeaders headers {};
    if (!ReadHeaders(session, headers))
        throw PngError(fileName, session);
    if (headers.tooLarge) {
        std::strcpy(session.message, "Image size exceeds the limit of 2^27 pixels");
        throw PngError(fileName, session);
    }
    return headers;
}

void ReadPngRegion(const std::string& fileName, const TRect& region, std::uint32_t* destination,
    std::ptrdiff_t destinationStride)
{
    if (region.IsEmpty())
        return;
    const ReadOnlyFile file = ReadOnlyFile::Open(fileName, ReadOnlyFile::Access::Sequential);
    PngSession session;
    SessionEnd end {session};
    const PngHeaders headers = OpenHeaders(session, file, fileName);
    std::vector<png_byte> row = AllocatingOrOutOfMemory(
        "PNG row", [&] { return std::vector<png_byte>(png_get_rowbytes(session.png, session.info)); });
    // The headers were good: a failure now is data that end or are damaged above the region's
    // last row, the same for every format.
    if (!ReadRows(session, headers, {region, destination, destinationStride, row.data()})) {
        if (std::strstr(session.message, "ut of memory"))
            throw OutOfMemoryError(session.message);
        throw Exception(Texts::PictureIncomplete, session.message);
    }
}

// sRGB, gAMA and cHRM as the file states them: libpng keeps the values of the chunks it found
// valid (an sRGB chunk makes it also report sRGB's gamma and primaries).
ColourChunks ColourChunksOf(const PngSession& session)
{
    ColourChunks chunks;
    int intent = 0;
    chunks.srgb = png_get_sRGB(session.png, session.info, &intent) != 0;
    png_fixed_point gamma = 0;
    if (png_get_gAMA_fixed(session.png, session.info, &gamma) != 0 && gamma > 0)
        chunks.gamma = gamma / 100000.0;
    png_fixed_point white[2], red[2], green[2], blue[2];
    if (png_get_cHRM_fixed(session.png, session.info, &white[0], &white[1], &red[0], &red[1], &green[0],
            &green[1], &blue[0], &blue[1])
        != 0) {
        chunks.hasChromaticities = true;
        chunks.whiteX = white[0] / 100000.0, chunks.whiteY = white[1] / 100000.0;
        chunks.redX = red[0] / 100000.0, chunks.redY = red[1] / 100000.0;
        chunks.greenX = green[0] / 100000.0, chunks.greenY = green[1] / 100000.0;
        chunks.blueX = blue[0] / 100000.0, chunks.blueY = blue[1] / 100000.0;
    }
    return chunks;
}

} // namespace

bool IsPngSignature(std::span<const std::uint8_t> head)
{
    return head.size() >= 8 && png_sig_cmp(head.data(), 0, 8) == 0;
}

PictureRecord ReadPngFile(const std::string& fileName)
{
    const ReadOnlyFile file = ReadOnlyFile::Open(fileName, ReadOnlyFile::Access::Sequential);
    PngSession session;
    SessionEnd end {session};
    const PngHeaders headers = OpenHeaders(session, file, fileName);
    PictureRecord record;
    record.width = int(headers.width);
    record.height = int(headers.height);
    record.orientation = headers.orientation;
    record.alpha = true;
    // Grey pixels are expanded with red, green and blue alike: the colour step reads them as grey,
    // so that a grey profile applies.
    record.colours = headers.grey ? PictureColours::Grey : PictureColours::Rgb;
    png_charp name = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 profileLength = 0;
    if (png_get_iCCP(session.png, session.info, &name, &compression, &profile, &profileLength) != 0
        && profile)
        record.colourProfile.assign(profile, profile + profileLength);
    record.colourChunks = ColourChunksOf(session);
    record.readRegion = [fileName](const TRect& region, std::uint32_t* destination, std::ptrdiff_t stride) {
        ReadPngRegion(fileName, region, destination, stride);
    };
    return record;
}

} // namespace kv

// libheif through its reader interface, so that the file is read as the platform reads files
// (ReadOnlyFile) and only the boxes libheif asks for are read.
#include "platform/graphics/HeifReader.h"

#include "platform/graphics/NclxProfile.h"
#include "platform/runtime/Exception.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/OutOfMemory.h"
#include "platform/runtime/ReadOnlyFile.h"
#include "platform/runtime/Texts.h"

#include <libheif/heif.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>

namespace kv {

namespace {

// Compares the major brand alone, bytes 8 to 11, after the box's size and the "ftyp" type; the
// compatible brands that follow play no part. A head shorter than 12 bytes matches nothing.
bool HasBrand(std::span<const std::uint8_t> head, std::initializer_list<std::string_view> brands)
{
    if (head.size() < 12 || std::memcmp(head.data() + 4, "ftyp", 4) != 0)
        return false;
    const std::string_view brand(reinterpret_cast<const char*>(head.data()) + 8, 4);
    return std::find(brands.begin(), brands.end(), brand) != brands.end();
}

// What libheif's callbacks receive as user data: the position moves through Read and Seek, and the
// file is only borrowed, so it has to outlive every call libheif makes.
struct FileSource {
    const ReadOnlyFile* file;
    std::uint64_t size;
    std::uint64_t position = 0;
    // Four bytes libheif reads in place of the file's (a brand of the ftyp box; see SequenceBrand).
    std::uint64_t patchAt = 0;
    // A zero first byte means that nothing is replaced.
    char patch[4] = {};
};

std::int64_t Position(void* source)
{
    return std::int64_t(static_cast<FileSource*>(source)->position);
}

// Returns 0 when the whole request was met and 1 otherwise; a short read counts as a failure,
// though the position still moves past the bytes that arrived.
int Read(void* data, std::size_t size, void* userData)
{
    auto* source = static_cast<FileSource*>(userData);
    // The caller is libheif's C interface, which takes a return code, so a file error ends here as
    // 1.
    try {
        const std::size_t count
            = source->file->ReadAt(source->position, std::span(static_cast<std::uint8_t*>(data), size));
        // Lays the patch over whatever part of it falls in this read, since libheif may split its
        // reads anywhere. With the patch at 16, the position at 18 and 10 bytes read, only i = 2
        // and 3 qualify and land in data[0] and data[1].
        for (std::uint64_t i = 0; i < 4; ++i)
            if (source->patch[0] && source->patchAt + i >= source->position
                && source->patchAt + i < source->position + count)
                static_cast<char*>(data)[source->patchAt + i - source->position] = source->patch[i];
        source->position += count;
        return count == size ? 0 : 1;
    } catch (const Exception&) {
        return 1;
    }
}

int Seek(std::int64_t position, void* userData)
{
    auto* source = static_cast<FileSource*>(userData);
    // The position just past the last byte is allowed; a negative one is refused before the
    // conversion to unsigned could make it huge.
    if (position < 0 || std::uint64_t(position) > source->size)
        return 1;
    source->position = std::uint64_t(position);
    return 0;
}

// The file is complete from the start, so there is nothing to wait for: a size is either already
// there or beyond the end.
heif_reader_grow_status WaitForSize(std::int64_t size, void* userData)
{
    return size >= 0 && std::uint64_t(size) <= static_cast<FileSource*>(userData)->size
        ? heif_reader_grow_status_size_reached
        : heif_reader_grow_status_size_beyond_eof;
}

// The leading 1 is the version of libheif's reader interface. The callbacks hold no state of their
// own, so one constant serves every open file, each with its own FileSource.
const heif_reader FileReader {1, Position, Read, Seek, WaitForSize};

std::uint64_t BigEndian(const std::uint8_t* bytes, int count)
{
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i)
        value = value << 8 | bytes[i];
    return value;
}

// The box of type `kind` among the boxes from `from` to `to`: its contents' start and end.
bool FindBox(const ReadOnlyFile& file, std::uint64_t from, std::uint64_t to, const char* kind,
    std::uint64_t& start, std::uint64_t& end)
{
    // Walks from box to box by their sizes without entering them; fewer than 8 bytes left cannot
    // hold a header.
    for (std::uint64_t at = from; at + 8 <= to;) {
        std::uint8_t header[16] = {};
        // Sixteen bytes cover the long form of the header, but 8 are enough: a short box at the
        // end of the file leaves the rest zero.
        if (file.ReadAt(at, std::span(header)) < 8)
            return false;
        std::uint64_t size = BigEndian(header, 4);
        std::uint64_t headerSize = 8;
        // In the ISO format a size of 1 means that a 64-bit size follows the type, and 0 that the
        // box runs to the end.
        if (size == 1) {
            size = BigEndian(header + 8, 8);
            headerSize = 16;
        } else if (size == 0) {
            size = to - at;
        }
        // A size below the header's could keep the loop from advancing. Comparing with what is
        // left, rather than adding to the offset, keeps a huge 64-bit size from wrapping round.
        if (size < headerSize || size > to - at)
            return false;
        if (std::memcmp(header + 4, kind, 4) == 0) {
            start = at + headerSize;
            end = at + size;
            return true;
        }
        at += size;
    }
    return false;
}

// libheif 1.15 refuses a file whose ftyp box lists none of the still-image brands, as an AVIF
// or HEIF sequence (avis, msf1) may, although its meta box holds a primary image like any other:
// it reads that brand as the still image's (avis as avif, msf1 as mif1). Sets the source's patch.
void SequenceBrand(const ReadOnlyFile& file, FileSource& source)
{
    std::uint8_t ftyp[64] = {};
    const std::size_t read = file.ReadAt(0, std::span(ftyp));
    // Stops at the end of the box, so that bytes of the next box are not taken for brands.
    const std::size_t size = std::min<std::size_t>(read, BigEndian(ftyp, 4));
    if (size < 16 || std::memcmp(ftyp + 4, "ftyp", 4) != 0)
        return;
    std::uint64_t sequence = 0;
    // The compatible brands start at 16, after the size, type, major brand and minor version.
    for (std::size_t at = 16; at + 4 <= size; at += 4) {
        const std::string_view brand(reinterpret_cast<const char*>(ftyp) + at, 4);
        // One still-image brand is enough for libheif, so the file is then left as it is.
        for (std::string_view still : {"mif1", "avif", "heic", "heix", "heim", "heis"})
            if (brand == still)
                return;
        if (!sequence && (brand == "avis" || brand == "msf1"))
            sequence = at;
    }
    // Zero can stand for "none found" because the offsets searched begin at 16.
    if (!sequence)
        return;
    source.patchAt = sequence;
    // Only avis and msf1 are recorded, so the first letter tells them apart.
    std::memcpy(source.patch, ftyp[sequence] == 'a' ? "avif" : "mif1", 4);
}

// How many items the meta box lists (0 when it cannot be told: libheif then says what is wrong).
std::uint64_t ItemCount(const ReadOnlyFile& file)
{
    std::uint64_t metaStart = 0, metaEnd = 0, start = 0, end = 0;
    // The meta box is a full box: its 4 bytes of version and flags come before the boxes inside
    // it.
    if (!FindBox(file, 0, file.Size(), "meta", metaStart, metaEnd)
        || !FindBox(file, metaStart + 4, metaEnd, "iinf", start, end))
        return 0;
    // A full box: version and flags, then the count in 16 bits (version 0) or 32.
    std::uint8_t entries[8] = {};
    const std::size_t read = file.ReadAt(start, std::span(entries));
    if (read < 6 || (entries[0] != 0 && read < 8))
        return 0;
    // In version 0, count bytes 00 30 give 48 items.
    return entries[0] == 0 ? BigEndian(entries + 4, 2) : BigEndian(entries + 4, 4);
}

// These deleters pair each libheif object with its own release function; unique_ptr does not call
// them for a null pointer.
struct ContextFree {
    void operator()(heif_context* context) const { heif_context_free(context); }
};
struct HandleRelease {
    void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};
struct ImageRelease {
    void operator()(heif_image* image) const { heif_image_release(image); }
};
struct NclxFree {
    void operator()(heif_color_profile_nclx* nclx) const { heif_nclx_color_profile_free(nclx); }
};
using Context = std::unique_ptr<heif_context, ContextFree>;
using Handle = std::unique_ptr<heif_image_handle, HandleRelease>;
using Image = std::unique_ptr<heif_image, ImageRelease>;

// libheif's decoders register themselves once per process.
void InitialiseOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { heif_init(nullptr); });
}

// A true allocation failure becomes an out-of-memory error; everything else, exceeded limits
// included, carries the caller's message with libheif's text as the detail.
Exception Failure(const heif_error& error, const std::string& message)
{
    // libheif reports its security limits as failed allocations.
    if (error.code == heif_error_Memory_allocation_error
        && error.subcode != heif_suberror_Security_limit_exceeded)
        return OutOfMemoryError(error.message ? error.message : "libheif");
    return Exception(message, error.message ? error.message : "libheif");
}

// One opening of the file: the file, libheif's context on it and the primary image.
struct HeifFile {
    // The order matters: members are destroyed last to first, so the handle goes before its
    // context, and the context before the source and file it reads through.
    ReadOnlyFile file;
    FileSource source;
    Context context;
    Handle primary;
};

std::unique_ptr<HeifFile> OpenHeif(const std::string& fileName, const std::string& failure)
{
    InitialiseOnce();
    ReadOnlyFile file = ReadOnlyFile::Open(fileName);
    const std::uint64_t size = file.Size();
    // Counted before libheif parses the file. A count of 0, which may mean unknown, passes and
    // leaves the verdict to libheif.
    if (ItemCount(file) > HeifMaximumItems)
        throw Exception(failure, "libheif: more items than allowed");
    auto heif = std::make_unique<HeifFile>(HeifFile {std::move(file), {nullptr, size}, nullptr, nullptr});
    // Set only now, because the file has just moved to its final place. The object lives on the
    // heap so that this address and that of the source, which libheif keeps, stay the same when
    // the unique_ptr is handed on.
    heif->source.file = &heif->file;
    SequenceBrand(heif->file, heif->source);
    heif->context.reset(heif_context_alloc());
    if (!heif->context)
        throw OutOfMemoryError("libheif");
    // Has to come before the reading below for the limit to apply to it.
    heif_context_set_maximum_image_size_limit(heif->context.get(), HeifMaximumSide);
    heif_error error
        = heif_context_read_from_reader(heif->context.get(), &FileReader, &heif->source, nullptr);
    if (error.code != heif_error_Ok)
        throw Failure(error, failure);
    heif_image_handle* primary = nullptr;
    error = heif_context_get_primary_image_handle(heif->context.get(), &primary);
    // Owned before the error is looked at, so that it is released on either path.
    heif->primary.reset(primary);
    if (error.code != heif_error_Ok)
        throw Failure(error, failure);
    return heif;
}

// Bytes of one sample as libheif hands the pixels on.
int SampleBytes(const heif_image_handle* handle)
{
    return heif_image_handle_get_luma_bits_per_pixel(handle) > 8 ? 2 : 1;
}

std::vector<std::uint8_t> ColourProfileOf(const heif_image_handle* handle)
{
    // A profile over the limit is passed over, not treated as an error: the nclx values are tried
    // next, and with neither the result is empty.
    if (const std::size_t size = heif_image_handle_get_raw_color_profile_size(handle);
        size > 0 && size <= MaximumColourProfileSize) {
        std::vector<std::uint8_t> profile(size);
        if (heif_image_handle_get_raw_color_profile(handle, profile.data()).code == heif_error_Ok)
            return profile;
    }
    heif_color_profile_nclx* found = nullptr;
    const heif_error error = heif_image_handle_get_nclx_color_profile(handle, &found);
    // Freed whatever the answer: libheif may hand one over with an error (an unknown version).
    const std::unique_ptr<heif_color_profile_nclx, NclxFree> nclx(found);
    if (error.code != heif_error_Ok || !nclx)
        return {};
    return IccProfileOfNclx(
        {nclx->color_primary_red_x, nclx->color_primary_red_y, nclx->color_primary_green_x,
            nclx->color_primary_green_y, nclx->color_primary_blue_x, nclx->color_primary_blue_y,
            nclx->color_primary_white_x, nclx->color_primary_white_y, int(nclx->transfer_characteristics)});
}

// The decoded picture, interleaved R, G, B (and A) samples of SampleBytes each.
struct Decoded {
    // Owns the memory that `pixels` points into, so the two have to stay together.
    Image image;
    const std::uint8_t* pixels = nullptr;
    int stride = 0;
    int bits = 8;
};

// Opens the file afresh, with the same limits as at loading, and closes it on return; the decoded
// image does not need the handle or context any more.
Decoded Decode(const std::string& fileName, bool alpha)
{
    const std::unique_ptr<HeifFile> heif = OpenHeif(fileName, Texts::PictureIncomplete);
    const bool deep = SampleBytes(heif->primary.get()) == 2;
    // Deep samples are asked for in little-endian order because CopyRegion puts them together low
    // byte first.
    const heif_chroma chroma = deep
        ? (alpha ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBB_LE)
        : (alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB);
    heif_image* image = nullptr;
    const heif_error error
        = heif_decode_image(heif->primary.get(), &image, heif_colorspace_RGB, chroma, nullptr);
    Decoded decoded {Image(image)};
    if (error.code != heif_error_Ok || !image)
        throw Failure(error, Texts::PictureIncomplete);
    decoded.pixels = heif_image_get_plane_readonly(image, heif_channel_interleaved, &decoded.stride);
    // The bits in use, not those stored: a 10-bit sample takes 16 bits but reports 10, which is
    // what To8Bits scales by.
    decoded.bits = heif_image_get_bits_per_pixel_range(image, heif_channel_interleaved);
    if (!decoded.pixels || decoded.bits < 8 || decoded.bits > 16)
        throw Exception(Texts::PictureIncomplete, "libheif: no interleaved pixels");
    return decoded;
}

// Rounds a sample of `bits` bits to 8, to nearest.
std::uint32_t To8Bits(std::uint32_t sample, int bits)
{
    // For 10 bits the maximum is 1023, so 512 gives (130560 + 511) / 1023 = 128. Samples above the
    // maximum are capped, and even 16-bit ones times 255 fit in 32 bits.
    const std::uint32_t maximum = (1u << bits) - 1;
    return (std::min(sample, maximum) * 255 + maximum / 2) / maximum;
}

// The region's top left pixel goes to destination[0]. The destination's stride counts pixels, the
// decoded picture's bytes. Nothing is checked here: the caller keeps the region inside the
// picture.
void CopyRegion(const Decoded& decoded, bool alpha, const TRect& region, std::uint32_t* destination,
    std::ptrdiff_t destinationStride)
{
    const int channels = alpha ? 4 : 3;
    const bool deep = decoded.bits > 8;
    for (int y = region.top; y < region.bottom; ++y) {
        const std::uint8_t* row = decoded.pixels + std::ptrdiff_t(y) * decoded.stride;
        std::uint32_t* out = destination + (y - region.top) * destinationStride;
        for (int x = region.left; x < region.right; ++x) {
            // The 255 stays when there is no alpha channel, which makes the pixel opaque.
            std::uint32_t sample[4] = {0, 0, 0, 255};
            for (int c = 0; c < channels; ++c) {
                if (deep) {
                    // With 3 channels, x = 5 and c = 1 is sample 16, at byte 32 of the row.
                    const std::uint8_t* at = row + (std::size_t(x) * channels + c) * 2;
                    sample[c] = To8Bits(std::uint32_t(at[0] | at[1] << 8), decoded.bits);
                } else {
                    sample[c] = row[std::size_t(x) * channels + c];
                }
            }
            // Packed as 0xAARRGGBB, so opaque red is 0xFFFF0000.
            out[x - region.left] = sample[3] << 24 | sample[0] << 16 | sample[1] << 8 | sample[2];
        }
    }
}

} // namespace

bool IsHeicSignature(std::span<const std::uint8_t> head)
{
    return HasBrand(head, {"heic", "heix", "hevc", "hevx", "heim", "heis"});
}

bool IsAvifSignature(std::span<const std::uint8_t> head)
{
    return HasBrand(head, {"avif", "avis"});
}

// Holds for each file the two narrower tests accept, and also for mif1 and msf1, which do not tell
// the coding.
bool IsHeifSignature(std::span<const std::uint8_t> head)
{
    return HasBrand(head, {"mif1", "msf1"}) || IsHeicSignature(head) || IsAvifSignature(head);
}

// Works in two stages: the headers are read and checked now, while the pixels wait for the
// record's readRegion, which keeps the file's name rather than an open file.
PictureRecord ReadHeifFile(const std::string& fileName)
{
    const ReadOnlyFile file = ReadOnlyFile::Open(fileName);
    // Zeroed, so that a file too short for a brand is simply called HEIF in the message, which has
    // to be ready before OpenHeif can fail.
    std::uint8_t head[12] = {};
    file.ReadAt(0, std::span(head));
    const std::string failure
        = FormatText(Texts::HeifError, {fileName, IsAvifSignature(head) ? "AVIF" : "HEIF"});
    const std::unique_ptr<HeifFile> heif = OpenHeif(fileName, failure);
    const heif_image_handle* primary = heif->primary.get();
    PictureRecord record;
    record.width = heif_image_handle_get_width(primary);
    record.height = heif_image_handle_get_height(primary);
    record.alpha = heif_image_handle_has_alpha_channel(primary) != 0;
    // libheif gives a negative depth when it is not known; the check for less than 1 below catches
    // that.
    const int bits = heif_image_handle_get_luma_bits_per_pixel(primary);
    if (record.width <= 0 || record.height <= 0 || bits < 1 || bits > 16)
        throw Exception(failure, "libheif: no size or bit depth");
    // The last 3 stands for the three copies held while decoding. A 4000 × 3000 picture of 8 bits
    // without alpha counts 12,000,000 × 9 = 108,000,000 bytes. The product is made in 64 bits
    // because 16384 × 16384 at 24 bytes a pixel exceeds 32.
    const std::uint64_t decodingBytes = std::uint64_t(record.width) * std::uint64_t(record.height)
        * std::uint64_t(SampleBytes(primary) * (record.alpha ? 4 : 3) * 3);
    if (decodingBytes > HeifMaximumDecodingBytes)
        throw Exception(failure, "libheif: the picture would take more memory to decode than allowed");
    record.colourProfile = ColourProfileOf(primary);
    const bool alpha = record.alpha;
    // Decoded at the first read and kept: libheif decodes the whole picture for any region.
    auto decoded = std::make_shared<Decoded>();
    // Copies of this function share one decoded picture. If Decode throws, nothing has been
    // assigned, so the next read tries again.
    record.readRegion
        = [fileName, alpha, decoded](const TRect& region, std::uint32_t* destination, std::ptrdiff_t stride) {
              // An empty region returns before it can set off a decode.
              if (region.IsEmpty())
                  return;
              if (!decoded->image)
                  *decoded = Decode(fileName, alpha);
              // Checked against the decoded picture, not the record, since the file is opened
              // again after loading and CopyRegion relies on these bounds. The right and bottom
              // edges are exclusive, so they may equal the size.
              const int width = heif_image_get_primary_width(decoded->image.get());
              const int height = heif_image_get_primary_height(decoded->image.get());
              if (region.left < 0 || region.top < 0 || region.right > width || region.bottom > height)
                  throw Exception(
                      Texts::PictureIncomplete, "libheif: the decoded picture is smaller than declared");
              CopyRegion(*decoded, alpha, region, destination, stride);
          };
    return record;
}

} // namespace kv

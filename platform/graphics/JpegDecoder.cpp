// Reading JPEG headers and decoding one region of a picture with libjpeg-turbo's partial decoding
// (jpeg_crop_scanline, jpeg_skip_scanlines). Start at DecodeJpegRegion.
#include "platform/graphics/JpegDecoder.h"

#include "platform/graphics/JpegDecodingSteps.h"
#include "platform/graphics/JpegErrors.h"
#include "platform/graphics/JpegMultiScanCrop.h"
#include "platform/graphics/JpegRestartBand.h"
#include "platform/runtime/OutOfMemory.h"
#include "platform/runtime/RunServices.h"
#include "platform/runtime/SystemMemory.h"

#include <jerror.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <variant>

namespace kv {

namespace {

// Greyscale pictures become 8-bit pictures with this many grey levels at most.
constexpr int GreyPaletteSize = 236;

// What a complete Huffman-coded file can describe: it spends at least one bit on every 8×8
// block, so each of its bytes stands for at most 8 blocks, 512 pixels of one component. A file
// that declares more either ends early (libjpeg fills in what is missing) or is arithmetic-coded,
// and work on it is bounded by its size, not by the size it declares. The floor leaves room for
// libjpeg's own buffers and for small pictures in any coding.
constexpr std::uint64_t BlocksPerFileByte = 8;
constexpr std::uint64_t FloorBytes = 64u << 20;
constexpr std::uint64_t FloorPixels = 64u << 20;

// libjpeg asks for the coefficient buffer of a picture read in several scans (its whole size,
// 128 bytes a block) in one go; above this it reports an error instead of trying: in proportion
// to the file, and never more than half the machine's memory.
long LibraryMemoryLimit(std::uint64_t fileSize)
{
    const std::uint64_t proportional
        = FloorBytes + std::min<std::uint64_t>(fileSize, 1ull << 40) * BlocksPerFileByte * 128;
    const std::uint64_t physical = PhysicalMemoryBytes();
    const std::uint64_t half = physical > 0 ? physical / 2 : proportional;
    // libjpeg keeps the limit in a long, which holds only 2 GiB on Windows.
    const std::uint64_t mostALongHolds = std::uint64_t(std::numeric_limits<long>::max());
    return long(std::min({proportional, half, mostALongHolds}));
}

// libjpeg's source manager over a file: one buffer, refilled from the file. What the file lacks
// reads as libjpeg's memory source reads the end of its bytes: an inserted end-of-image marker.
struct FileSource {
    static constexpr std::size_t BufferSize = 64 * 1024;

    jpeg_source_mgr manager; // first, so that the library's pointer is also one to the whole
    const ReadOnlyFile* file;
    std::uint64_t position;
    JOCTET* buffer;
};

void StartFileSource(j_decompress_ptr) { }
void EndFileSource(j_decompress_ptr) { }

boolean FillFromFile(j_decompress_ptr info)
{
    auto* source = reinterpret_cast<FileSource*>(info->src);
    std::size_t count = 0;
    bool failed = false;
    try {
        count = source->file->ReadAt(source->position, std::span(source->buffer, FileSource::BufferSize));
    } catch (...) {
        failed = true; // the long jump must not leave a handler
    }
    if (failed)
        ERREXIT(info, JERR_FILE_READ);
    PauseInLongWork();
    if (count == 0) {
        if (source->position == 0)
            ERREXIT(info, JERR_INPUT_EMPTY);
        WARNMS(info, JWRN_JPEG_EOF);
        source->buffer[0] = JOCTET(0xFF);
        source->buffer[1] = JOCTET(JPEG_EOI);
        count = 2;
    } else {
        source->position += count;
    }
    source->manager.next_input_byte = source->buffer;
    source->manager.bytes_in_buffer = count;
    return TRUE;
}

void SkipInFile(j_decompress_ptr info, long count)
{
    jpeg_source_mgr& manager = *info->src;
    if (count <= 0)
        return;
    if (std::size_t(count) <= manager.bytes_in_buffer) {
        manager.next_input_byte += count;
        manager.bytes_in_buffer -= std::size_t(count);
        return;
    }
    // Past the buffer: move the file position instead of reading what is skipped. A skip past the
    // end leaves nothing to read, and the next fill inserts the end-of-image marker.
    auto* source = reinterpret_cast<FileSource*>(info->src);
    source->position += std::uint64_t(count) - manager.bytes_in_buffer;
    manager.bytes_in_buffer = 0;
}

void UseFileSource(jpeg_decompress_struct& info, const ReadOnlyFile& file)
{
    const auto common = reinterpret_cast<j_common_ptr>(&info);
    auto* source
        = static_cast<FileSource*>((*info.mem->alloc_small)(common, JPOOL_PERMANENT, sizeof(FileSource)));
    source->buffer
        = static_cast<JOCTET*>((*info.mem->alloc_large)(common, JPOOL_PERMANENT, FileSource::BufferSize));
    source->file = &file;
    source->position = 0;
    source->manager.init_source = StartFileSource;
    source->manager.fill_input_buffer = FillFromFile;
    source->manager.skip_input_data = SkipInFile;
    source->manager.resync_to_restart = jpeg_resync_to_restart;
    source->manager.term_source = EndFileSource;
    source->manager.next_input_byte = nullptr;
    source->manager.bytes_in_buffer = 0;
    info.src = &source->manager;
}

// The first EXIF segment's payload, kept while the headers are read (libjpeg's client_data points
// here). Its bytes lie in libjpeg's image pool: they last as long as the decompressor.
struct ExifSegment {
    const JOCTET* bytes = nullptr;
    std::size_t size = 0;
};

// Copies the next `count` bytes of the current segment through the source manager, as libjpeg's
// own marker readers do. Our sources never suspend: past the end of the data they give an
// end-of-image marker, again and again.
void ReadSegmentBytes(j_decompress_ptr info, JOCTET* to, std::size_t count)
{
    jpeg_source_mgr& source = *info->src;
    while (count > 0) {
        if (source.bytes_in_buffer == 0 && !(*source.fill_input_buffer)(info))
            ERREXIT(info, JERR_CANT_SUSPEND);
        const std::size_t piece = std::min(count, source.bytes_in_buffer);
        std::memcpy(to, source.next_input_byte, piece);
        source.next_input_byte += piece;
        source.bytes_in_buffer -= piece;
        to += piece;
        count -= piece;
    }
}

// libjpeg's reader of APP1 segments while the headers are read: keeps the first one that holds EXIF
// data and passes over every other (XMP and the like), so that what is kept is one segment, 64 KB
// at most, however many the file has.
boolean KeepFirstExifSegment(j_decompress_ptr info)
{
    JOCTET length[2];
    ReadSegmentBytes(info, length, 2);
    // The length counts its own two bytes; a shorter one holds nothing, as libjpeg reads it too.
    const std::size_t payloadSize = std::size_t(std::max(length[0] << 8 | length[1], 2) - 2);
    auto& exif = *static_cast<ExifSegment*>(info->client_data);
    std::array<JOCTET, ExifSignature.size()> start {};
    const std::size_t startSize = std::min(payloadSize, start.size());
    ReadSegmentBytes(info, start.data(), startSize);
    if (exif.bytes || startSize < start.size() || start != ExifSignature) {
        if (payloadSize > startSize)
            (*info->src->skip_input_data)(info, long(payloadSize - startSize));
        return TRUE;
    }
    auto* bytes = static_cast<JOCTET*>(
        (*info->mem->alloc_large)(reinterpret_cast<j_common_ptr>(info), JPOOL_IMAGE, payloadSize));
    std::copy(start.begin(), start.end(), bytes);
    ReadSegmentBytes(info, bytes + startSize, payloadSize - startSize);
    exif = {bytes, payloadSize};
    return TRUE;
}

// The input as CutRestartBand takes it.
std::span<const std::uint8_t> Deref(std::span<const std::uint8_t> bytes)
{
    return bytes;
}
const ReadOnlyFile& Deref(const ReadOnlyFile* file)
{
    return *file;
}

} // namespace

std::uint64_t InputSize(const JpegInput& input)
{
    if (const auto* bytes = std::get_if<std::span<const std::uint8_t>>(&input))
        return bytes->size();
    return std::get<const ReadOnlyFile*>(input)->Size();
}

// The steps below run inside a guarded step only: libjpeg may long-jump out of any of them.

// libjpeg's progress hook, called as it reads the scans of a picture of several scans.
static void StopAfterTooManyScans(j_common_ptr common)
{
    const auto info = reinterpret_cast<j_decompress_ptr>(common);
    if (info->input_scan_number > MaximumJpegScans)
        ERREXIT1(info, JpegErrorTooManyScans, MaximumJpegScans);
}

void StartReading(jpeg_decompress_struct& info, const JpegInput& input)
{
    jpeg_create_decompress(&info);
    info.mem->max_memory_to_use = LibraryMemoryLimit(InputSize(input));
    auto* progress = static_cast<jpeg_progress_mgr*>((*info.mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(&info), JPOOL_PERMANENT, sizeof(jpeg_progress_mgr)));
    *progress = {};
    progress->progress_monitor = StopAfterTooManyScans;
    info.progress = progress;
    if (const auto* bytes = std::get_if<std::span<const std::uint8_t>>(&input))
        jpeg_mem_src(&info, bytes->data(), static_cast<unsigned long>(bytes->size()));
    else
        UseFileSource(info, *std::get<const ReadOnlyFile*>(input));
}

// Greyscale pictures are quantized with dithering, which needs every row above the region
// (ReadQuantizedRows): as far as the file can describe those rows. Beyond that they are
// skipped, and the region shows its grey levels as they are.
void ChooseDecodingSettings(jpeg_decompress_struct& info, const TRect& region, std::uint64_t fileSize)
{
    info.dct_method = JDCT_FLOAT;
    info.do_block_smoothing = TRUE;
    const std::uint64_t pixelsFromTop = std::uint64_t(info.image_width) * std::uint64_t(region.bottom);
    switch (info.jpeg_color_space) {
    case JCS_GRAYSCALE:
        if (pixelsFromTop > FloorPixels + fileSize * BlocksPerFileByte * DCTSIZE2)
            break;
        info.quantize_colors = TRUE;
        info.desired_number_of_colors = GreyPaletteSize;
        break;
    case JCS_CMYK:
    case JCS_YCCK:
        info.out_color_space = JCS_CMYK; // kept as CMYK by ConvertSamples
        break;
    default:
        info.out_color_space = JCS_RGB; // unknown colour spaces fail in jpeg_start_decompress
        break;
    }
}

static void ConvertSamples(
    const jpeg_decompress_struct& info, const JSAMPLE* samples, int count, std::uint32_t* pixels)
{
    if (info.out_color_space == JCS_CMYK) {
        // Adobe's writers store CMYK inverted (255 = no ink), which is the light each ink lets
        // through; files with an Adobe marker are read that way, others as plain ink amounts.
        const unsigned flip = info.saw_Adobe_marker ? 0 : 255;
        for (int x = 0; x < count; ++x, samples += 4)
            pixels[x] = std::uint32_t(samples[0] ^ flip) << 24 | std::uint32_t(samples[1] ^ flip) << 16
                | std::uint32_t(samples[2] ^ flip) << 8 | std::uint32_t(samples[3] ^ flip);
        return;
    }
    if (info.out_color_components == 1) {
        for (int x = 0; x < count; ++x)
            pixels[x] = samples[x] * 0x010101u;
        return;
    }
    for (int x = 0; x < count; ++x, samples += 3)
        pixels[x] = RGB(samples[0], samples[1], samples[2]);
}

// Colour pictures (and greyscale ones without dithering): only the columns and rows around the
// region are decoded.
void ReadCroppedRows(jpeg_decompress_struct& info, const TRect& region, std::uint32_t* destination,
    std::ptrdiff_t destinationStride)
{
    // Upsampled chroma next to a crop edge is computed as at the picture's edge (no neighbour
    // sample), and each pixel's chroma is interpolated from the samples beside it, so the crop
    // keeps one column left and two right of the region (a crop only one chroma sample wide is
    // upsampled by replication); libjpeg widens it further to whole MCUs. Block smoothing
    // (pictures read in several scans) likewise takes the crop's first two blocks for the picture's first, so
    // there the crop begins two more MCUs to the left. Rows need no guard: jpeg_skip_scanlines keeps the rows
    // that upsampling reads.
    const int mcuWidth = info.max_h_samp_factor * DCTSIZE;
    const int guardLeft = jpeg_has_multiple_scans(&info) ? 1 + 2 * mcuWidth : 1;
    JDIMENSION cropLeft = JDIMENSION(std::max(region.left - guardLeft, 0));
    JDIMENSION cropWidth = JDIMENSION(std::min(region.right + 2, int(info.output_width))) - cropLeft;
    jpeg_crop_scanline(&info, &cropLeft, &cropWidth);
    if (region.top > 0)
        jpeg_skip_scanlines(&info, JDIMENSION(region.top));

    const int components = info.output_components;
    JSAMPARRAY row = (*info.mem->alloc_sarray)(
        reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE, cropWidth * JDIMENSION(components), 1);
    const JSAMPLE* regionSamples = row[0] + std::ptrdiff_t(region.left - int(cropLeft)) * components;
    while (info.output_scanline < JDIMENSION(region.bottom)) {
        const int y = int(info.output_scanline);
        if (jpeg_read_scanlines(&info, row, 1) != 1)
            break;
        ConvertSamples(
            info, regionSamples, region.Width(), destination + (y - region.top) * destinationStride);
    }
}

// Greyscale pictures: the quantizer's dithering carries each pixel's rounding error to the
// pixels right of it and below it (and, on alternate rows, left of it), so the result at any
// pixel depends on everything decoded before. These pictures are read whole rows from the top,
// down to the region's last row.
void ReadQuantizedRows(jpeg_decompress_struct& info, const TRect& region, std::uint32_t* destination,
    std::ptrdiff_t destinationStride)
{
    JSAMPARRAY row
        = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE, info.output_width, 1);
    const JSAMPLE* levels = info.colormap[0];
    while (info.output_scanline < JDIMENSION(region.bottom)) {
        const int y = int(info.output_scanline);
        if (jpeg_read_scanlines(&info, row, 1) != 1)
            break;
        if (y < region.top)
            continue;
        std::uint32_t* pixels = destination + (y - region.top) * destinationStride;
        for (int x = region.left; x < region.right; ++x)
            pixels[x - region.left] = levels[row[0][x]] * 0x010101u;
    }
}

namespace {

// The only places that call setjmp. Nothing with a destructor lives between setjmp and the
// library calls, and nothing in them throws, so a long jump skips no cleanup.

// The ICC profile of the APP2 ICC_PROFILE segments, put together in their numbered order by
// libjpeg-turbo (nothing when a piece is missing, doubled or out of range). Its bytes were taken
// with malloc: they are freed by whoever copies them out.
struct IccProfile {
    JOCTET* bytes = nullptr;
    unsigned int size = 0;
};

[[nodiscard]] bool ReadHeaderGuarded(
    Decompression& decompression, const JpegInput& input, ExifSegment& exif, IccProfile& profile)
{
    if (setjmp(decompression.errors.jump))
        return false;
    jpeg_decompress_struct& info = decompression.info;
    StartReading(info, input);
    info.client_data = &exif;
    jpeg_set_marker_processor(&info, JPEG_APP0 + 1, KeepFirstExifSegment);
    jpeg_save_markers(&info, JPEG_APP0 + 2, 0xFFFF);
    jpeg_read_header(&info, TRUE);
    if (!jpeg_read_icc_profile(&info, &profile.bytes, &profile.size))
        profile = {};
    return true;
}

[[nodiscard]] bool DecodeRegionGuarded(Decompression& decompression, const JpegInput& input,
    const TRect& region, std::uint32_t* destination, std::ptrdiff_t destinationStride)
{
    if (setjmp(decompression.errors.jump))
        return false;
    jpeg_decompress_struct& info = decompression.info;
    StartReading(info, input);
    jpeg_read_header(&info, TRUE);
    if (region.IsEmpty())
        return true;
    assert(region.right <= int(info.image_width) && region.bottom <= int(info.image_height));
    ChooseDecodingSettings(info, region, InputSize(input));
    jpeg_start_decompress(&info);
    if (info.quantize_colors)
        ReadQuantizedRows(info, region, destination, destinationStride);
    else
        ReadCroppedRows(info, region, destination, destinationStride);
    jpeg_abort_decompress(&info);
    return true;
}

JpegHeader ReadHeader(const JpegInput& input)
{
    Decompression decompression;
    ExifSegment exif;
    IccProfile profile;
    const bool read = ReadHeaderGuarded(decompression, input, exif, profile);
    const std::unique_ptr<JOCTET, decltype(&std::free)> profileBytes(profile.bytes, &std::free);
    if (!read)
        throw JpegException(reinterpret_cast<j_common_ptr>(&decompression.info));
    const jpeg_decompress_struct& info = decompression.info;
    JpegHeader header {int(info.image_width), int(info.image_height), info.num_components == 1,
        info.progressive_mode != 0, ReadExifOrientation({exif.bytes, exif.size})};
    header.cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    if (profile.size <= MaximumColourProfileSize)
        AllocatingOrOutOfMemory("JPEG colour profile",
            [&] { header.colourProfile.assign(profile.bytes, profile.bytes + profile.size); });
    return header;
}

// True when libjpeg filled in data that were missing or damaged.
bool DecodeWithLibrary(
    const JpegInput& input, const TRect& region, std::uint32_t* destination, std::ptrdiff_t destinationStride)
{
    Decompression decompression;
    if (!DecodeRegionGuarded(decompression, input, region, destination, destinationStride))
        throw JpegException(reinterpret_cast<j_common_ptr>(&decompression.info));
    return decompression.errors.dataMissing;
}

// A restart band: a picture of one scan with restart markers, of which only the intervals that
// hold the region's rows are decoded.
std::optional<bool> DecodeRestartBand(
    const JpegInput& input, const TRect& region, std::uint32_t* destination, std::ptrdiff_t destinationStride)
{
    if (region.IsEmpty() || region.top == 0)
        return std::nullopt;
    const std::optional<RestartBand> band = std::visit(
        [&region](const auto& source) { return CutRestartBand(Deref(source), region.top, region.bottom); },
        input);
    if (!band)
        return std::nullopt;
    return DecodeWithLibrary(std::span<const std::uint8_t>(band->bytes), region.Offset(0, -band->top),
        destination, destinationStride);
}

// A multi-scan crop: a picture of several scans, decoded down to the region's rows in a ring of
// coefficients.
std::optional<bool> DecodeMultiScan(
    const JpegInput& input, const TRect& region, std::uint32_t* destination, std::ptrdiff_t destinationStride)
{
    return std::visit(
        [&](const auto& source) {
            return DecodeMultiScanCrop(Deref(source), region, destination, destinationStride);
        },
        input);
}

// Crop and skip: libjpeg's own partial decoding, for any picture.
std::optional<bool> DecodeCropAndSkip(
    const JpegInput& input, const TRect& region, std::uint32_t* destination, std::ptrdiff_t destinationStride)
{
    return DecodeWithLibrary(input, region, destination, destinationStride);
}

// The ways to decode a region, tried in turn: each one says whether it applies.
using RegionStrategy
    = std::optional<bool> (*)(const JpegInput&, const TRect&, std::uint32_t*, std::ptrdiff_t);
constexpr RegionStrategy RegionStrategies[] = {DecodeRestartBand, DecodeMultiScan, DecodeCropAndSkip};

bool DecodeRegion(
    const JpegInput& input, const TRect& region, std::uint32_t* destination, std::ptrdiff_t destinationStride)
{
    assert(region.IsEmpty() || (region.left >= 0 && region.top >= 0));
    for (const RegionStrategy strategy : RegionStrategies)
        if (const std::optional<bool> dataMissing = strategy(input, region, destination, destinationStride))
            return *dataMissing;
    assert(false); // crop and skip always applies
    return false;
}

} // namespace

JpegHeader ReadJpegHeader(std::span<const std::uint8_t> bytes)
{
    return ReadHeader(bytes);
}
JpegHeader ReadJpegHeader(const ReadOnlyFile& file)
{
    return ReadHeader(&file);
}

bool DecodeJpegRegion(std::span<const std::uint8_t> bytes, const TRect& region, std::uint32_t* destination,
    std::ptrdiff_t destinationStride)
{
    return DecodeRegion(bytes, region, destination, destinationStride);
}

bool DecodeJpegRegion(const ReadOnlyFile& file, const TRect& region, std::uint32_t* destination,
    std::ptrdiff_t destinationStride)
{
    return DecodeRegion(&file, region, destination, destinationStride);
}

} // namespace kv

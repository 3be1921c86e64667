// The steps of a decode with libjpeg that the region decoders share (JpegDecoder.cpp): the
// decompressor's lifetime, reading from memory or a file, the decoding settings and the reading of
// the region's rows. All but InputSize run inside a guarded step: libjpeg may long-jump out.
#pragma once

#include "platform/graphics/JpegErrors.h"
#include "platform/graphics/Types.h"
#include "platform/runtime/ReadOnlyFile.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <variant>

namespace kv {

// A decompressor from construction to destruction. libjpeg builds its insides in the first
// guarded step; jpeg_destroy_decompress is safe on a struct that it never filled.
struct Decompression {
    Decompression() { info.err = UseJpegErrors(errors); }
    ~Decompression() { jpeg_destroy_decompress(&info); }
    Decompression(const Decompression&) = delete;
    Decompression& operator=(const Decompression&) = delete;

    JpegErrors errors;
    jpeg_decompress_struct info {};
};

using JpegInput = std::variant<std::span<const std::uint8_t>, const ReadOnlyFile*>;

std::uint64_t InputSize(const JpegInput& input);

// Creates the decompressor reading `input`, with the memory limit for its size.
void StartReading(jpeg_decompress_struct& info, const JpegInput& input);

// Output settings for `region` of a file of `fileSize` bytes, after jpeg_read_header.
void ChooseDecodingSettings(jpeg_decompress_struct& info, const TRect& region, std::uint64_t fileSize);

// After the output pass has started: the region's rows into `destination`. Quantized (dithered
// greyscale) pictures are read whole rows from the top, others cropped and skipped to the region.
void ReadCroppedRows(jpeg_decompress_struct& info, const TRect& region, std::uint32_t* destination,
    std::ptrdiff_t destinationStride);
void ReadQuantizedRows(jpeg_decompress_struct& info, const TRect& region, std::uint32_t* destination,
    std::ptrdiff_t destinationStride);

} // namespace kv

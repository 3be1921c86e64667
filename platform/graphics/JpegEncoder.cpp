// Encoding a picture into JPEG bytes in memory with libjpeg (jpeg_mem_dest).
#include "platform/graphics/JpegEncoder.h"

#include "platform/graphics/JpegErrors.h"
#include "platform/graphics/Types.h"
#include "platform/runtime/RunServices.h"

#include <algorithm>
#include <cstdlib>

namespace kv {

namespace {

// A compressor from construction to destruction; see Decompression in JpegDecoder.cpp.
struct Compression {
    Compression() { info.err = UseJpegErrors(errors); }
    ~Compression()
    {
        jpeg_destroy_compress(&info);
        std::free(output);
    }
    Compression(const Compression&) = delete;
    Compression& operator=(const Compression&) = delete;

    JpegErrors errors;
    jpeg_compress_struct info {};
    // jpeg_mem_dest's buffer: malloc'ed and grown by libjpeg, always the one current buffer.
    unsigned char* output = nullptr;
    unsigned long outputSize = 0;
};

// The only place that calls setjmp while encoding. Nothing with a destructor lives between
// setjmp and the library calls, and nothing here throws, so a long jump skips no cleanup.
[[nodiscard]] bool EncodeGuarded(Compression& compression, const std::uint32_t* pixels, int width, int height,
    std::ptrdiff_t stride, int quality, JSAMPLE* rowSamples)
{
    if (setjmp(compression.errors.jump))
        return false;
    jpeg_compress_struct& info = compression.info;
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &compression.output, &compression.outputSize);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    info.dct_method = JDCT_FLOAT;
    jpeg_start_compress(&info, TRUE);
    JSAMPROW row[1] = {rowSamples};
    while (info.next_scanline < info.image_height) {
        const std::uint32_t* source = pixels + std::ptrdiff_t(info.next_scanline) * stride;
        for (int x = 0; x < width; ++x) {
            rowSamples[3 * x] = JSAMPLE(RedOf(source[x]));
            rowSamples[3 * x + 1] = JSAMPLE(GreenOf(source[x]));
            rowSamples[3 * x + 2] = JSAMPLE(BlueOf(source[x]));
        }
        jpeg_write_scanlines(&info, row, 1);
        // Each 16 rows are an MCU row of every sampling: the page may get its thread there.
        if (info.next_scanline % 16 == 0)
            PauseInLongWork();
    }
    jpeg_finish_compress(&info);
    return true;
}

} // namespace

std::vector<std::uint8_t> EncodeJpeg(
    const std::uint32_t* pixels, int width, int height, std::ptrdiff_t stride, int quality)
{
    std::vector<JSAMPLE> rowSamples(std::size_t(std::max(width, 0)) * 3);
    Compression compression;
    if (!EncodeGuarded(compression, pixels, width, height, stride, quality, rowSamples.data()))
        throw JpegException(reinterpret_cast<j_common_ptr>(&compression.info));
    return std::vector<std::uint8_t>(compression.output, compression.output + compression.outputSize);
}

} // namespace kv

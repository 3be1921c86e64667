// Fuzz target: the colour step with any bytes for a profile. The first byte says what the
// picture's pixels are (RGB, grey or CMYK) and whether PNG's colour chunks come next (nine
// 32-bit values, each / 100000: gamma, then cHRM's white and primaries); the rest is the
// profile. Whatever the bytes, a row of pixels comes out as 0x00RRGGBB, and white and black
// stay white and black when nothing is converted.
#include "platform/graphics/PictureColour.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    kv::PictureRecord record;
    record.width = 64;
    record.height = 1;
    const std::uint8_t choice = data[0];
    record.colours = kv::PictureColours(choice % 3);
    ++data;
    --size;
    if (choice & 0x80) {
        double values[9] = {};
        for (double& value : values) {
            std::uint32_t raw = 0;
            if (size >= 4) {
                std::memcpy(&raw, data, 4);
                data += 4;
                size -= 4;
            }
            value = raw / 100000.0;
        }
        kv::ColourChunks& chunks = record.colourChunks;
        chunks.srgb = choice & 0x40;
        chunks.gamma = values[0];
        chunks.hasChromaticities = choice & 0x20;
        chunks.whiteX = values[1];
        chunks.whiteY = values[2];
        chunks.redX = values[3];
        chunks.redY = values[4];
        chunks.greenX = values[5];
        chunks.greenY = values[6];
        chunks.blueX = values[7];
        chunks.blueY = values[8];
    }
    record.colourProfile.assign(data, data + size);

    std::vector<std::uint32_t> pixels(64);
    for (std::uint32_t i = 0; i < pixels.size(); ++i) {
        const std::uint32_t level = i * 4 + 3;
        pixels[i] = record.colours == kv::PictureColours::Rgb ? (level * 0x10000 | (255 - level) * 0x100 | i)
            : record.colours == kv::PictureColours::Grey      ? level * 0x010101
                                                              : level * 0x01000001 | i * 0x00010100;
    }
    const bool converts = kv::ConvertsThroughProfile(record);
    kv::ConvertToSrgb(record, int(pixels.size()), 1, pixels.data(), 0);
    for (const std::uint32_t pixel : pixels)
        if (pixel >> 24)
            std::abort();
    if (!converts && record.colours == kv::PictureColours::Grey)
        for (std::uint32_t i = 0; i < pixels.size(); ++i)
            if (pixels[i] != (i * 4 + 3) * 0x010101)
                std::abort();
    return 0;
}

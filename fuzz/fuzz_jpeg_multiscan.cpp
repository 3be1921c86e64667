// Differential fuzz target: the multi-scan crop decoder against libjpeg's whole decode of the same
// bytes. Wherever the crop decoder takes a region, its pixels must equal that part of the whole
// decode, and where it raises an error the whole decode must raise the same one.
#include "platform/graphics/JpegDecoder.h"
#include "platform/graphics/JpegMultiScanCrop.h"
#include "platform/runtime/Exception.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int MostPixels = 1 << 20;

struct Decoded {
    std::vector<std::uint32_t> pixels;
    std::optional<std::string> error;
};

Decoded DecodeWhole(std::span<const std::uint8_t> bytes, int width, int height)
{
    Decoded whole {std::vector<std::uint32_t>(std::size_t(width) * std::size_t(height)), std::nullopt};
    try {
        kv::DecodeJpegRegion(bytes, {0, 0, width, height}, whole.pixels.data(), width);
    } catch (const kv::Exception& error) {
        whole.error = error.Message();
    }
    return whole;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    kv::JpegHeader header;
    try {
        header = kv::ReadJpegHeader(bytes);
    } catch (const kv::Exception&) {
        return 0;
    }
    if (std::int64_t(header.width) * header.height > MostPixels)
        return 0;
    std::optional<Decoded> whole;
    const int w = header.width, h = header.height;
    const kv::TRect regions[] = {{w / 4, h / 4, w - w / 4, h - h / 4}, {0, h / 2, w, h},
        {w - 1, 0, w, h / 3 + 1}, {0, 0, (w + 1) / 2, 1}};
    for (const kv::TRect& region : regions) {
        if (region.IsEmpty())
            continue;
        std::vector<std::uint32_t> pixels(std::size_t(region.Width()) * std::size_t(region.Height()));
        std::optional<bool> taken;
        std::optional<std::string> error;
        try {
            taken = kv::DecodeMultiScanCrop(bytes, region, pixels.data(), region.Width());
        } catch (const kv::Exception& failure) {
            error = failure.Message();
        }
        if (!taken && !error)
            continue;
        if (!whole)
            whole = DecodeWhole(bytes, w, h);
        if (error) {
            if (whole->error != error)
                std::abort(); // the crop raised what the whole decode does not
            continue;
        }
        if (whole->error)
            std::abort(); // the whole decode fails where the crop decoded
        for (int y = region.top; y < region.bottom; ++y)
            for (int x = region.left; x < region.right; ++x)
                if (pixels[std::size_t((y - region.top) * region.Width() + (x - region.left))]
                    != whole->pixels[std::size_t(y) * std::size_t(w) + std::size_t(x)])
                    std::abort();
    }
    return 0;
}

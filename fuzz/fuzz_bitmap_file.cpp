// Fuzz target: a bitmap file read from memory, then the centred region the program's content
// area shows (pixels are decoded as they are read). The platform exception is a normal outcome.
#include "platform/graphics/BitmapFileReader.h"
#include "platform/graphics/TBitmap.h"
#include "platform/runtime/Exception.h"

#include <algorithm>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        kv::TBitmap bitmap;
        kv::ReadBitmapFile({data, size}, bitmap);
        const int width = std::min(bitmap.Width(), 587);
        const int height = std::min(bitmap.Height(), 571);
        const auto region = kv::TRect::FromSize(
            (bitmap.Width() - width) / 2, (bitmap.Height() - height) / 2, width, height);
        std::vector<std::uint32_t> pixels(std::size_t(width) * std::size_t(height));
        bitmap.ReadRegion(region, pixels.data(), width);
    } catch (const kv::Exception&) {
    }
    return 0;
}

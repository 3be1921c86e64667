// The fixed steps after every reader: orientation, then compositing over white, then colour.
#include "platform/graphics/PicturePipeline.h"

#include "platform/graphics/PictureColour.h"
#include "platform/graphics/PictureOrientation.h"
#include "platform/graphics/PixelBuffer.h"
#include "platform/runtime/OutOfMemory.h"

namespace kv {

namespace {

void CompositeOverWhite(const TRect& region, std::uint32_t* destination, std::ptrdiff_t destinationStride)
{
    for (int y = 0; y < region.Height(); ++y) {
        std::uint32_t* row = destination + y * destinationStride;
        for (int x = 0; x < region.Width(); ++x) {
            const std::uint32_t pixel = row[x];
            const std::uint32_t alpha = pixel >> 24;
            row[x] = OverWhite((pixel >> 16) & 0xFF, alpha) << 16 | OverWhite((pixel >> 8) & 0xFF, alpha) << 8
                | OverWhite(pixel & 0xFF, alpha);
        }
    }
}

// The reader's pixels of the upright region, turned upright but not yet composited.
void ReadUpright(const PictureRecord& record, const TRect& region, std::uint32_t* destination,
    std::ptrdiff_t destinationStride)
{
    if (record.orientation == UprightOrientation) {
        record.readRegion(region, destination, destinationStride);
        return;
    }
    // The stored region under the upright one is read into a buffer of its size and then written
    // upright. After a failure, what was read before it is written all the same, as the rows of
    // an upright picture stay written. The program's one draw (587×571) needs more than a megabyte:
    // PixelBuffer gives that pages of its own, one fault to fill instead of hundreds.
    const TRect stored = StoredRegion(record.orientation, region, record.width, record.height);
    const std::size_t storedCount = std::size_t(stored.Width()) * std::size_t(stored.Height());
    PixelBuffer storedPixels
        = AllocatingOrOutOfMemory("picture pixels", [&] { return PixelBuffer(storedCount); });
    try {
        record.readRegion(stored, storedPixels.data(), stored.Width());
    } catch (...) {
        WriteUpright(record.orientation, storedPixels.data(), stored, destination, destinationStride);
        throw;
    }
    WriteUpright(record.orientation, storedPixels.data(), stored, destination, destinationStride);
}

} // namespace

int UprightWidth(const PictureRecord& record)
{
    return SwapsSides(record.orientation) ? record.height : record.width;
}

int UprightHeight(const PictureRecord& record)
{
    return SwapsSides(record.orientation) ? record.width : record.height;
}

void ReadFinishedRegion(const PictureRecord& record, const TRect& region, std::uint32_t* destination,
    std::ptrdiff_t destinationStride)
{
    const auto finish = [&] {
        if (record.alpha)
            CompositeOverWhite(region, destination, destinationStride);
        // Only the region, the crop that is framed: a whole picture would cost far more.
        ConvertToSrgb(record, region.Width(), region.Height(), destination, destinationStride);
    };
    try {
        ReadUpright(record, region, destination, destinationStride);
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

} // namespace kv

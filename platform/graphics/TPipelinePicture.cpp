// TPipelinePicture: the record from the reader, the pixels from the pipeline.
#include "platform/graphics/TPipelinePicture.h"

#include "platform/graphics/BitmapFileWriter.h"
#include "platform/graphics/PicturePipeline.h"
#include "platform/graphics/PixelBuffer.h"
#include "platform/runtime/AtomicFile.h"
#include "platform/runtime/OutOfMemory.h"

#include <algorithm>
#include <vector>

namespace kv {

int TPipelinePicture::Width() const
{
    return UprightWidth(m_record);
}

int TPipelinePicture::Height() const
{
    return UprightHeight(m_record);
}

void TPipelinePicture::LoadFromFile(const std::string& fileName)
{
    // The reader returns before the assignment starts, so if it throws, the previous record stays
    // in place.
    m_record = m_reader(fileName);
}

void TPipelinePicture::SaveToFile(const std::string& fileName)
{
    // Read in one piece: each read goes through the file from its start.
    const int width = Width();
    // Both factors are widened before multiplying: 50000 × 50000 is 2,500,000,000 pixels, more
    // than a 32-bit int holds.
    PixelBuffer pixels = AllocatingOrOutOfMemory(
        "picture pixels", [&] { return PixelBuffer(std::size_t(width) * std::size_t(Height())); });
    // The stride counts pixels, not bytes; equal to the width, it packs the rows, so row y starts
    // at y * width below.
    ReadRegion({0, 0, width, Height()}, pixels.data(), width);
    const std::vector<std::uint8_t> file = BitmapFile24(width, Height(), [&](int y, std::span<TColor> row) {
        std::copy_n(pixels.data() + std::size_t(y) * std::size_t(width), width, row.data());
    });
    // Reached only once decoding and encoding have succeeded, so an exception in either leaves the
    // target file untouched.
    WriteFileAtomically(fileName, file);
}

void TPipelinePicture::ReadRegion(
    const TRect& region, std::uint32_t* destination, std::ptrdiff_t destinationStride)
{
    // An empty region, or a record without a region reader, leaves the destination's pixels as
    // they were.
    if (region.IsEmpty() || !m_record.readRegion)
        return;
    ReadFinishedRegion(m_record, region, destination, destinationStride);
}

} // namespace kv

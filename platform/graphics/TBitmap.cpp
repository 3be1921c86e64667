// TBitmap's pixels in memory: sizing, row access, copying and region reads. A bitmap whose rows
// still lie in their file (a row source) reads them on demand; loading and saving files is in
// TBitmapFile.cpp.
#include "platform/graphics/TBitmap.h"

#include "platform/graphics/TCanvas.h"
#include "platform/runtime/OutOfMemory.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <stdexcept>

namespace kv {

namespace {

// A buffer of width × height pixels in the given colour; a buffer that cannot be had is the
// platform's out-of-memory system error, never a crash.
PixelBuffer AllocatePixels(int width, int height, TColor fill)
{
    const std::uint64_t count = std::uint64_t(width) * std::uint64_t(height);
    return AllocatingOrOutOfMemory("bitmap pixels", [&] {
        if (count > PixelBuffer().max_size())
            throw std::length_error("bitmap too large");
        return PixelBuffer(std::size_t(count), fill);
    });
}

std::shared_ptr<PixelBuffer> Shared(PixelBuffer pixels)
{
    return AllocatingOrOutOfMemory(
        "bitmap pixels", [&] { return std::make_shared<PixelBuffer>(std::move(pixels)); });
}

} // namespace

TBitmap::TBitmap() = default;

TBitmap::TBitmap(int width, int height, TColor fill)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    m_pixels = Shared(AllocatePixels(width, height, fill));
    m_width = width;
    m_height = height;
}

TBitmap::~TBitmap() = default;

void TBitmap::SetSize(int width, int height)
{
    // A size of zero or below on either side makes the bitmap hold no pixels.
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == m_width && height == m_height)
        return;
    auto pixels = AllocatePixels(width, height, clWhite);
    const TRect kept = TRect {0, 0, width, height}.Intersect({0, 0, m_width, m_height});
    if (!kept.IsEmpty())
        ReadRegion(kept, pixels.data(), width);
    m_pixels = Shared(std::move(pixels));
    m_rowSource.reset();
    m_width = width;
    m_height = height;
}

void TBitmap::Materialize()
{
    if (!m_rowSource)
        return;
    auto pixels = AllocatePixels(m_width, m_height, clBlack);
    for (int y = 0; y < m_height; ++y)
        m_rowSource->ReadRow(y, 0, m_width, pixels.data() + std::size_t(y) * std::size_t(m_width));
    m_pixels = Shared(std::move(pixels));
    m_rowSource.reset();
}

std::uint32_t* TBitmap::WritablePixels()
{
    Materialize();
    if (!m_pixels)
        return nullptr;
    if (m_pixels.use_count() > 1) {
        // Another bitmap or an encoder holds these pixels: this bitmap changes a copy of its own.
        PixelBuffer copy = AllocatePixels(m_width, m_height, clBlack);
        std::memcpy(copy.data(), m_pixels->data(), copy.size() * sizeof(std::uint32_t));
        m_pixels = Shared(std::move(copy));
    }
    return m_pixels->data();
}

const std::uint32_t* TBitmap::ReadablePixels() const
{
    // Reading the rows from the file is a change of representation, not of the picture, so
    // row access stays available on a const bitmap.
    const_cast<TBitmap*>(this)->Materialize();
    return m_pixels ? m_pixels->data() : nullptr;
}

std::uint32_t* TBitmap::ScanLine(int y)
{
    assert(y >= 0 && y < m_height && "ScanLine row outside the bitmap");
    return WritablePixels() + std::size_t(y) * std::size_t(m_width);
}

const std::uint32_t* TBitmap::ScanLine(int y) const
{
    assert(y >= 0 && y < m_height && "ScanLine row outside the bitmap");
    return ReadablePixels() + std::size_t(y) * std::size_t(m_width);
}

std::span<std::uint32_t> TBitmap::Pixels()
{
    std::uint32_t* pixels = WritablePixels();
    return {pixels, pixels ? m_pixels->size() : 0};
}

TCanvas& TBitmap::Canvas()
{
    if (!m_canvas)
        m_canvas = std::make_unique<TCanvas>(*this);
    return *m_canvas;
}

void TBitmap::Assign(const TBitmap& source)
{
    if (&source == this)
        return;
    if (source.m_rowSource && !source.Empty()) {
        // The source's rows are still in its file: they are read into a buffer of this bitmap's
        // own, and the source keeps reading them on demand.
        auto pixels = AllocatePixels(source.m_width, source.m_height, clBlack);
        const_cast<TBitmap&>(source).ReadRegion(
            {0, 0, source.m_width, source.m_height}, pixels.data(), source.m_width);
        m_pixels = Shared(std::move(pixels));
    } else {
        m_pixels = source.m_pixels;
    }
    m_rowSource.reset();
    m_width = source.m_width;
    m_height = source.m_height;
}

std::shared_ptr<const PixelBuffer> TBitmap::SharedPixels() const
{
    ReadablePixels();
    if (!m_pixels)
        return std::make_shared<const PixelBuffer>();
    return m_pixels;
}

void TBitmap::ReadRegion(const TRect& region, std::uint32_t* destination, std::ptrdiff_t destinationStride)
{
    assert(region.left >= 0 && region.top >= 0 && region.right <= m_width && region.bottom <= m_height
        && "ReadRegion outside the bitmap");
    if (region.IsEmpty())
        return;
    const int count = region.Width();
    for (int y = region.top; y < region.bottom; ++y) {
        std::uint32_t* row = destination + std::ptrdiff_t(y - region.top) * destinationStride;
        if (m_rowSource)
            m_rowSource->ReadRow(y, region.left, count, row);
        else
            std::memmove(row,
                m_pixels->data() + std::size_t(y) * std::size_t(m_width) + std::size_t(region.left),
                std::size_t(count) * sizeof(std::uint32_t));
    }
}

void TBitmap::SetRowSource(int width, int height, std::unique_ptr<BitmapRowSource> source)
{
    assert(width >= 0 && height >= 0 && source);
    m_pixels.reset();
    m_rowSource = std::move(source);
    m_width = width;
    m_height = height;
}

} // namespace kv

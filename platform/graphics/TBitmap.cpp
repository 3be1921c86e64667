// TBitmap's pixels in memory: sizing, row access, copying and region reads. A bitmap whose rows
// still lie in their file (a row source) reads them on demand; loading and saving files is in
// TBitmapFile.cpp.
#include "platform/graphics/TBitmap.h"

#include "platform/graphics/TCanvas.h"
#include "platform/runtime/Exception.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/Texts.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <new>
#include <stdexcept>

namespace kv {

namespace {

// A buffer of width × height pixels in the given colour; a buffer that cannot be had is the
// platform's out-of-memory system error, never a crash.
std::vector<std::uint32_t> AllocatePixels(int width, int height, TColor fill)
{
    const std::uint64_t count = std::uint64_t(width) * std::uint64_t(height);
    try {
        if (count > std::vector<std::uint32_t>().max_size())
            throw std::length_error("bitmap too large");
        return std::vector<std::uint32_t>(std::size_t(count), fill);
    } catch (const std::bad_alloc&) {
        throw Exception(SystemErrorText(Texts::OutOfMemoryCode), "bitmap pixels");
    } catch (const std::length_error&) {
        throw Exception(SystemErrorText(Texts::OutOfMemoryCode), "bitmap pixels");
    }
}

} // namespace

TBitmap::TBitmap() = default;

TBitmap::TBitmap(int width, int height, TColor fill)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    m_pixels = AllocatePixels(width, height, fill);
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
    const TRect kept = TRect { 0, 0, width, height }.Intersect({ 0, 0, m_width, m_height });
    if (!kept.IsEmpty())
        ReadRegion(kept, pixels.data(), width);
    m_pixels = std::move(pixels);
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
    m_pixels = std::move(pixels);
    m_rowSource.reset();
}

std::uint32_t* TBitmap::ScanLine(int y)
{
    assert(y >= 0 && y < m_height && "ScanLine row outside the bitmap");
    Materialize();
    return m_pixels.data() + std::size_t(y) * std::size_t(m_width);
}

const std::uint32_t* TBitmap::ScanLine(int y) const
{
    // Reading the rows from the file is a change of representation, not of the picture, so
    // row access stays available on a const bitmap.
    return const_cast<TBitmap*>(this)->ScanLine(y);
}

std::span<std::uint32_t> TBitmap::Pixels()
{
    Materialize();
    return m_pixels;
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
    auto pixels = AllocatePixels(source.m_width, source.m_height, clBlack);
    if (!source.Empty()) {
        // The source's rows may still be in its file; reading them does not change its picture.
        const_cast<TBitmap&>(source).ReadRegion(
            { 0, 0, source.m_width, source.m_height }, pixels.data(), source.m_width);
    }
    m_pixels = std::move(pixels);
    m_rowSource.reset();
    m_width = source.m_width;
    m_height = source.m_height;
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
            std::memmove(row, m_pixels.data() + std::size_t(y) * std::size_t(m_width) + std::size_t(region.left),
                std::size_t(count) * sizeof(std::uint32_t));
    }
}

void TBitmap::SetRowSource(int width, int height, std::unique_ptr<BitmapRowSource> source)
{
    assert(width >= 0 && height >= 0 && source);
    m_pixels.clear();
    m_pixels.shrink_to_fit();
    m_rowSource = std::move(source);
    m_width = width;
    m_height = height;
}

} // namespace kv

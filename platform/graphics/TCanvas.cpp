// Drawing on a bitmap through a canvas: every operation takes canvas coordinates (relative to the
// viewport) and touches only pixels inside the viewport and the surface.
#include "platform/graphics/TCanvas.h"

#include "platform/graphics/TBitmap.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace kv {

TCanvas::TCanvas(TBitmap& surface)
    : m_surface(surface)
    , m_wholeSurface(true)
{
}

TCanvas::TCanvas(TBitmap& surface, const TRect& viewport)
    : m_surface(surface)
    , m_viewport(viewport)
    , m_wholeSurface(false)
{
}

TRect TCanvas::Viewport() const
{
    // A canvas over the whole bitmap follows the bitmap's current size.
    return m_wholeSurface ? TRect {0, 0, m_surface.Width(), m_surface.Height()} : m_viewport;
}

TRect TCanvas::ClipRect() const
{
    const TRect viewport = Viewport();
    return viewport.Intersect({0, 0, m_surface.Width(), m_surface.Height()})
        .Offset(-viewport.left, -viewport.top);
}

void TCanvas::FillRect(const TRect& rect, TColor color)
{
    const TRect viewport = Viewport();
    const TRect area = rect.Intersect(ClipRect()).Offset(viewport.left, viewport.top);
    if (area.IsEmpty())
        return;
    for (int y = area.top; y < area.bottom; ++y)
        std::fill_n(m_surface.ScanLine(y) + area.left, area.Width(), color);
}

void TCanvas::SetPixel(int x, int y, TColor color)
{
    const TRect clip = ClipRect();
    if (x < clip.left || x >= clip.right || y < clip.top || y >= clip.bottom)
        return;
    const TRect viewport = Viewport();
    m_surface.ScanLine(y + viewport.top)[x + viewport.left] = color;
}

TColor TCanvas::Pixel(int x, int y) const
{
    const TRect clip = ClipRect();
    if (x < clip.left || x >= clip.right || y < clip.top || y >= clip.bottom)
        return 0;
    const TRect viewport = Viewport();
    return m_surface.Pixel(x + viewport.left, y + viewport.top);
}

void TCanvas::Draw(int x, int y, TGraphic& graphic)
{
    const TRect viewport = Viewport();
    graphic.Draw(
        m_surface, {x + viewport.left, y + viewport.top}, ClipRect().Offset(viewport.left, viewport.top));
}

void TCanvas::StretchDraw(const TRect& rect, TGraphic& graphic)
{
    const TRect viewport = Viewport();
    graphic.StretchDraw(
        m_surface, rect.Offset(viewport.left, viewport.top), ClipRect().Offset(viewport.left, viewport.top));
}

void TCanvas::CopyRect(const TRect& destination, TCanvas& source, const TRect& sourceRect)
{
    // Each destination pixel takes the source pixel at floor(index * source size / destination
    // size) on each axis (one to one for equal sizes). Source pixels outside the source canvas's
    // clip do not exist: their destination pixels keep what they had.
    if (destination.Width() <= 0 || destination.Height() <= 0 || sourceRect.Width() <= 0
        || sourceRect.Height() <= 0)
        return;
    const TRect viewport = Viewport();
    const TRect target = destination.Offset(viewport.left, viewport.top);
    const TRect visible = target.Intersect(ClipRect().Offset(viewport.left, viewport.top));
    if (visible.IsEmpty())
        return;
    const TRect sourceViewport = source.Viewport();
    const TRect from = sourceRect.Offset(sourceViewport.left, sourceViewport.top);
    const TRect sourceClip = source.ClipRect().Offset(sourceViewport.left, sourceViewport.top);

    const auto sourceIndex = [](int offset, int sourceSize, int targetSize) {
        return int(std::int64_t(offset) * sourceSize / targetSize);
    };
    std::vector<int> columns(std::size_t(visible.Width()));
    for (int x = visible.left; x < visible.right; ++x)
        columns[std::size_t(x - visible.left)]
            = from.left + sourceIndex(x - target.left, from.Width(), target.Width());

    // The source pixels that can be read, in surface coordinates of the source.
    const TRect readable = TRect {columns.front(),
        from.top + sourceIndex(visible.top - target.top, from.Height(), target.Height()), columns.back() + 1,
        from.top + sourceIndex(visible.bottom - 1 - target.top, from.Height(), target.Height()) + 1}
                               .Intersect(sourceClip);
    if (readable.IsEmpty())
        return;

    // Within one bitmap the rectangles may overlap: read every source pixel before writing any.
    std::vector<std::uint32_t> copy;
    const std::uint32_t* sourcePixels = nullptr;
    std::ptrdiff_t sourceStride = 0;
    if (&source.m_surface == &m_surface) {
        copy.resize(std::size_t(readable.Width()) * std::size_t(readable.Height()));
        m_surface.ReadRegion(readable, copy.data(), readable.Width());
        sourcePixels = copy.data();
        sourceStride = readable.Width();
    } else {
        // Read-only access: a source sharing its pixels with another bitmap is not copied for it.
        sourcePixels = std::as_const(source.m_surface).ScanLine(readable.top) + readable.left;
        sourceStride = source.m_surface.Width();
    }

    for (int y = visible.top; y < visible.bottom; ++y) {
        const int sourceRow = from.top + sourceIndex(y - target.top, from.Height(), target.Height());
        if (sourceRow < readable.top || sourceRow >= readable.bottom)
            continue;
        const std::uint32_t* sourceLine
            = sourcePixels + std::ptrdiff_t(sourceRow - readable.top) * sourceStride;
        std::uint32_t* row = m_surface.ScanLine(y);
        for (int x = visible.left; x < visible.right; ++x) {
            const int sourceColumn = columns[std::size_t(x - visible.left)];
            if (sourceColumn >= readable.left && sourceColumn < readable.right)
                row[x] = sourceLine[sourceColumn - readable.left];
        }
    }
}

} // namespace kv

// Drawing on a bitmap through a canvas: every operation takes canvas coordinates (relative to the
// viewport) and touches only pixels inside the viewport and the surface.
#include "platform/graphics/TCanvas.h"

#include "platform/graphics/NearestNeighbourStretch.h"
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
    // Stretched as StretchDraw stretches (NearestNeighbourStretch). Source pixels outside the source canvas's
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

    const NearestNeighbourStretch stretch(target, from, visible);
    // The source pixels that can be read, in surface coordinates of the source.
    const TRect readable = stretch.Needed().Intersect(sourceClip);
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

    stretch.Draw(
        readable,
        [&](int sourceRow) { return sourcePixels + std::ptrdiff_t(sourceRow - readable.top) * sourceStride; },
        [this](int y) { return m_surface.ScanLine(y); });
}

} // namespace kv

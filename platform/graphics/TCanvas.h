// Drawing on a bitmap. A canvas may look at a part of its bitmap (a control's rectangle inside
// the form's client framebuffer): coordinates are then relative to that part and every drawing
// is clipped to it.
#pragma once

#include "platform/graphics/Types.h"

namespace kv {

class TBitmap;
class TGraphic;

class TCanvas {
public:
    explicit TCanvas(TBitmap& surface);
    TCanvas(TBitmap& surface, const TRect& viewport);

    TBitmap& Surface() { return m_surface; }
    // The part of the surface this canvas draws on, in surface coordinates.
    TRect Viewport() const;
    // The clip in canvas coordinates: the viewport intersected with the surface.
    TRect ClipRect() const;

    void FillRect(const TRect& rect, TColor color);
    void SetPixel(int x, int y, TColor color);
    TColor Pixel(int x, int y) const;
    // Natural size, top-left at (x, y), clipped.
    void Draw(int x, int y, TGraphic& graphic);
    void StretchDraw(const TRect& rect, TGraphic& graphic);
    // Plain copy; equal rectangles copy one to one, others stretch by the one-source-pixel rule.
    void CopyRect(const TRect& destination, TCanvas& source, const TRect& sourceRect);

private:
    TBitmap& m_surface;
    TRect m_viewport;
    bool m_wholeSurface;
};

} // namespace kv

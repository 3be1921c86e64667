// Dots per inch on a screen where each monitor may have its own scale. The program is aware of
// every monitor's DPI (its manifest says so), so the system never stretches (and blurs) our
// pixels: frames, fonts and box measures follow the DPI of the monitor a window is on. The
// platform works in pixels of 96 dots per inch, as a classic program does; the backend shows each
// of its pixels as a sharp square of `dpi / 96` screen pixels, and its positions and the screen's
// size scale by the system DPI. Windows before 10 (1607) lack the per-DPI calls; there the one
// system DPI serves.
#pragma once

#include "platform/runtime/Win32Api.h"

namespace kv {

inline constexpr UINT StandardDpi = 96;

// Makes the process aware of each monitor's DPI unless its manifest already did.
void MakeProcessDpiAware();
// The DPI of the monitor the window is on.
UINT WindowDpi(HWND window);
// The DPI of the primary monitor, where new windows start.
UINT SystemDpi();
// The platform's pixels and the screen's at `dpi` (rounded to the nearest).
inline int ToScreen(int pixels, UINT dpi)
{
    return ::MulDiv(pixels, int(dpi), int(StandardDpi));
}
inline int FromScreen(int screenPixels, UINT dpi)
{
    return ::MulDiv(screenPixels, int(StandardDpi), int(dpi));
}
// The outer rectangle around a client area of this size, for windows of this style at `dpi`.
RECT OuterRectForDpi(DWORD style, DWORD extendedStyle, int clientWidth, int clientHeight, UINT dpi);
// The system's measures and fonts of captions, menus and message boxes at `dpi`.
NONCLIENTMETRICSW NonClientMetricsForDpi(UINT dpi);
int SystemMetricForDpi(int index, UINT dpi);

} // namespace kv

// Dots per inch on a screen where each monitor may have its own scale. The program is aware of
// every monitor's DPI (its manifest says so), so the system never stretches our pixels: frames,
// fonts and box measures follow the DPI of the monitor a window is on, and the client area stays
// the platform's pixels 1:1. Windows before 10 (1607) lack the per-DPI calls; there the one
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
// The outer rectangle around a client area of this size, for windows of this style at `dpi`.
RECT OuterRectForDpi(DWORD style, DWORD extendedStyle, int clientWidth, int clientHeight, UINT dpi);
// The system's measures and fonts of captions, menus and message boxes at `dpi`.
NONCLIENTMETRICSW NonClientMetricsForDpi(UINT dpi);
int SystemMetricForDpi(int index, UINT dpi);

} // namespace kv

// The drawn frame inside the main window's client area: where each piece lies for a client size,
// and how the client area is painted.
#pragma once

namespace kv {
class TCanvas;
class TForm;
} // namespace kv

// Places every component of the frame for a client of width × height from the distances to the
// anchored edges measured at the design size (600 × 600). No value is clamped: a computed size of
// zero or below is stored as it is, and such a component draws nothing.
void LayoutFrame(kv::TForm& window, int clientWidth, int clientHeight);

// Fills the client area with the window's colour, then paints every visible component in
// creation order, each clipped to its own rectangle: the pieces, the content area, the title.
void PaintFrame(kv::TForm& window, kv::TCanvas& client);

// Makes the eight frame bitmaps known as resources, under the names the form description uses.
void RegisterFrameBitmaps();

// A holder of at most one graphic. Loading chooses the graphic by the name's extension alone;
// on failure the holder keeps the graphic it had.
#pragma once

#include "platform/graphics/TGraphic.h"

#include <functional>
#include <memory>
#include <string>

namespace kv {

class TBitmap;

class TPicture {
public:
    TGraphic* Graphic() const { return m_graphic.get(); }
    // Replaces (and frees) the held graphic; nullptr empties the holder.
    void SetGraphic(std::unique_ptr<TGraphic> graphic);
    // The held graphic when it is a TBitmap, otherwise nullptr.
    TBitmap* Bitmap() const;
    int Width() const { return m_graphic ? m_graphic->Width() : 0; }
    int Height() const { return m_graphic ? m_graphic->Height() : 0; }

    // "bmp" → TBitmap, "jpg" and "jpeg" → TJPEGImage, by the extension of `fileName`,
    // letter case ignored. Raises the graphic's error; an unknown extension raises too.
    void LoadFromFile(const std::string& fileName);

    // Called after every change of the held graphic (TImage sizes itself from it).
    std::function<void()> OnChange;

private:
    std::unique_ptr<TGraphic> m_graphic;
};

} // namespace kv

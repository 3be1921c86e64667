// A holder of at most one graphic. Loading takes files whose names a format accepts and chooses
// the graphic by the file's content (PictureFormats.h); on failure the holder keeps the graphic
// it had.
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

    // A bitmap file → TBitmap, a JPEG file → TJPEGImage, …, as PictureFormatOfFile picks the
    // format. Raises the graphic's error; a name no format accepts raises, and so does content
    // that is no picture Kelvane reads.
    void LoadFromFile(const std::string& fileName);

    // Called after every change of the held graphic (TImage sizes itself from it).
    std::function<void()> OnChange;

private:
    std::unique_ptr<TGraphic> m_graphic;
};

} // namespace kv

// The base of every picture a TPicture can hold. A graphic hands out the pixels of any region
// of itself; drawing at natural size asks only for the region that the clip lets through, so a
// huge picture drawn into a small area is decoded only as far as it shows.
#pragma once

#include "platform/graphics/Types.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace kv {

class TBitmap;

class TGraphic {
public:
    virtual ~TGraphic() = default;

    virtual int Width() const = 0;
    virtual int Height() const = 0;
    bool Empty() const { return Width() <= 0 || Height() <= 0; }

    // Reads the file into this graphic; raises the platform exception on failure and then
    // leaves the graphic as it was or empty.
    virtual void LoadFromFile(const std::string& fileName) = 0;
    virtual void SaveToFile(const std::string& fileName) = 0;

    // Writes the pixels of `region` (inside 0,0,Width,Height) as 0x00RRGGBB: region row r goes
    // to `destination + r * destinationStride` (stride in pixels). Raises on decoding failures.
    // Draws pass an empty region (and a null destination) when nothing of the graphic shows, so
    // a graphic that cannot be decoded, such as a 0-byte JPEG file, still raises at every draw.
    virtual void ReadRegion(const TRect& region, std::uint32_t* destination, std::ptrdiff_t destinationStride)
        = 0;
    // True once a region read has needed data that the file does not hold whole: the file ends
    // before them, or they are damaged. The decoders fill such pixels in (black, or what the JPEG
    // library makes of them) rather than fail, so this is the way to tell.
    virtual bool DataMissing() const { return false; }

    // Natural size, top-left at `origin` of `target`, only inside `clip` (target coordinates).
    void Draw(TBitmap& target, TPoint origin, const TRect& clip);
    // The whole graphic scaled to `destination`: each target pixel takes exactly one source
    // pixel, index floor(target index * source size / target size) on each axis.
    void StretchDraw(TBitmap& target, const TRect& destination, const TRect& clip);
};

} // namespace kv

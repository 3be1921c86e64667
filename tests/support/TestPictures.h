// Photo-like test pictures built in code: colour ramps that change by one level per pixel and
// have no sharp edges, saved as bitmap or JPEG files; and reading a saved JPEG back.
#pragma once

#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TCanvas.h"
#include "platform/graphics/TJPEGImage.h"

#include <memory>
#include <string>

namespace kv::test {

// A triangle wave 0..255..0: every pixel differs from its neighbours, so a picture drawn one
// pixel off its place does not match.
inline int Wave(int value)
{
    value %= 510;
    return value < 256 ? value : 510 - value;
}

inline kv::TColor PhotoPixel(int x, int y)
{
    return kv::RGB(Wave(x + 30), Wave(y + 60), Wave((x + 2 * y) / 3 + 90));
}

inline std::unique_ptr<kv::TBitmap> MakePhoto(int width, int height)
{
    auto photo = std::make_unique<kv::TBitmap>(width, height);
    for (int y = 0; y < height; ++y) {
        std::uint32_t* row = photo->ScanLine(y);
        for (int x = 0; x < width; ++x)
            row[x] = PhotoPixel(x, y);
    }
    return photo;
}

// A 24-bit bitmap file.
inline void SavePhotoBitmap(const std::string& path, int width, int height)
{
    MakePhoto(width, height)->SaveToFile(path);
}

inline void SavePhotoJpeg(const std::string& path, int width, int height, int quality = 95)
{
    kv::TJPEGImage jpeg;
    jpeg.Assign(*MakePhoto(width, height));
    jpeg.SetCompressionQuality(quality);
    jpeg.SaveToFile(path);
}

// The whole picture of a JPEG file, decoded the way the program decodes it.
inline std::unique_ptr<kv::TBitmap> DecodeJpegFile(const std::string& path)
{
    kv::TJPEGImage jpeg;
    jpeg.LoadFromFile(path);
    auto pixels = std::make_unique<kv::TBitmap>(jpeg.Width(), jpeg.Height());
    pixels->Canvas().Draw(0, 0, jpeg);
    return pixels;
}

} // namespace kv::test

// Fuzz target: a bitmap file read from memory, then drawn centred into a 587×571 content area as
// the program draws it: the draw reads the region it shows (ReadRegion), and pixels are decoded
// as they are read. The platform exception is a normal outcome.
#include "platform/graphics/BitmapFileReader.h"
#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TCanvas.h"
#include "platform/runtime/Exception.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        kv::TBitmap bitmap;
        kv::ReadBitmapFile({data, size}, bitmap);
        kv::TBitmap content(587, 571);
        content.Canvas().Draw((587 - bitmap.Width()) / 2, (571 - bitmap.Height()) / 2, bitmap);
    } catch (const kv::Exception&) {
    }
    return 0;
}

// Fuzz target: a JPEG file loaded and drawn as the program draws it (centred into a 587×571
// content area), then drawn whole when the picture is small. The bytes are loaded from memory
// and, to reach the reading of an open file too, from a memory-backed file. The platform
// exception is a normal outcome.
#include "FuzzFile.h"
#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TCanvas.h"
#include "platform/graphics/TJPEGImage.h"
#include "platform/runtime/Exception.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void DrawCentred(kv::TJPEGImage& jpeg)
{
    kv::TBitmap content(587, 571);
    content.Canvas().Draw((587 - jpeg.Width()) / 2, (571 - jpeg.Height()) / 2, jpeg);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        kv::TJPEGImage jpeg;
        jpeg.LoadFromBytes(std::vector<std::uint8_t>(data, data + size));
        DrawCentred(jpeg);
        DrawCentred(jpeg); // a second draw of the same region reuses or re-decodes it
        if (std::int64_t(jpeg.Width()) * jpeg.Height() <= 1 << 20) {
            kv::TBitmap whole(jpeg.Width(), jpeg.Height());
            whole.Canvas().Draw(0, 0, jpeg);
        }
    } catch (const kv::Exception&) {
    }
    try {
        kv::TJPEGImage jpeg;
        jpeg.LoadFromFile(FileHolding(data, size));
        DrawCentred(jpeg);
    } catch (const kv::Exception&) {
    }
    return 0;
}

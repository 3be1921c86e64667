// Fuzz target: a HEIF file (HEIC, AVIF) loaded and drawn as the program draws it (centred into a 587×571
// content area), then drawn whole when the picture is small. The reader opens files by name, so
// the bytes lie behind a memory-backed file. The platform exception is a normal outcome.
#include "FuzzFile.h"
#include "platform/graphics/HeifReader.h"
#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TCanvas.h"
#include "platform/graphics/TPipelinePicture.h"
#include "platform/runtime/Exception.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        kv::TPipelinePicture heif(kv::ReadHeifFile);
        heif.LoadFromFile(FileHolding(data, size));
        kv::TBitmap content(587, 571);
        content.Canvas().Draw((587 - heif.Width()) / 2, (571 - heif.Height()) / 2, heif);
        if (std::int64_t(heif.Width()) * heif.Height() <= 1024 * 1024) {
            kv::TBitmap whole(heif.Width(), heif.Height());
            whole.Canvas().Draw(0, 0, heif);
        }
    } catch (const kv::Exception&) {
    }
    return 0;
}

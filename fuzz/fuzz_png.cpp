// Fuzz target: a PNG file through its reader, loaded and drawn as the program draws it
// (FuzzPipelinePicture.h).
#include "FuzzPipelinePicture.h"
#include "platform/graphics/PngReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return LoadAndDraw(kv::ReadPngFile, data, size);
}

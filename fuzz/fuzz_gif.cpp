// Fuzz target: a GIF file through its reader, loaded and drawn as the program draws it
// (FuzzPipelinePicture.h).
#include "FuzzPipelinePicture.h"
#include "platform/graphics/GifReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return LoadAndDraw(kv::ReadGifFile, data, size);
}

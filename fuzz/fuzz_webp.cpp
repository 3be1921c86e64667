// Fuzz target: a WebP file through its reader, loaded and drawn as the program draws it
// (FuzzPipelinePicture.h).
#include "FuzzPipelinePicture.h"
#include "platform/graphics/WebpReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return LoadAndDraw(kv::ReadWebpFile, data, size);
}

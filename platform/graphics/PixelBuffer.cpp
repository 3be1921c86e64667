// Pixel memory: small buffers from the heap, large ones mapped on their own by the system's twin.
#include "platform/graphics/PixelBuffer.h"

#include <cstdlib>
#include <new>

namespace kv {

void* AllocatePixelMemory(std::size_t bytes)
{
    if (bytes >= MappedFrom)
        return MapPixelMemory(bytes);
    if (void* memory = std::malloc(bytes == 0 ? 1 : bytes))
        return memory;
    throw std::bad_alloc();
}

void FreePixelMemory(void* memory, std::size_t bytes)
{
    if (bytes < MappedFrom)
        std::free(memory);
    else if (memory)
        UnmapPixelMemory(memory, bytes);
}

} // namespace kv

// Large pixel buffers in WebAssembly: one linear memory with no pages to map, so they come from
// the heap, zeroed as the other systems' fresh pages are. Memory the heap gets from the system
// (the page's memory growing) is never given back, as on any system with a heap.
#include "platform/graphics/PixelBuffer.h"

#include <cstdlib>
#include <new>

namespace kv {

void* MapPixelMemory(std::size_t bytes)
{
    if (void* memory = std::calloc(bytes, 1))
        return memory;
    throw std::bad_alloc();
}

void UnmapPixelMemory(void* memory, std::size_t)
{
    std::free(memory);
}

} // namespace kv

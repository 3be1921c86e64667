// Large pixel buffers straight from the system: VirtualAlloc gives zeroed pages of their own, and
// VirtualFree hands them back at once, so a run's memory does not keep the largest picture's size.
// Windows gives large pages only to accounts with a special privilege: ordinary pages here.
#include "platform/graphics/PixelBuffer.h"

#include <windows.h>

#include <cstdlib>
#include <new>

namespace kv {

namespace {

// Below this a buffer comes from the heap.
constexpr std::size_t MappedFrom = std::size_t(1) << 20;

} // namespace

void* AllocatePixelMemory(std::size_t bytes)
{
    if (bytes < MappedFrom) {
        if (void* memory = std::malloc(bytes == 0 ? 1 : bytes))
            return memory;
        throw std::bad_alloc();
    }
    if (void* memory = ::VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE))
        return memory;
    throw std::bad_alloc();
}

void FreePixelMemory(void* memory, std::size_t bytes)
{
    if (bytes < MappedFrom)
        std::free(memory);
    else if (memory)
        ::VirtualFree(memory, 0, MEM_RELEASE);
}

} // namespace kv

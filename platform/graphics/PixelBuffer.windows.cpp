// Large pixel buffers straight from the system: VirtualAlloc gives zeroed pages of their own and
// VirtualFree hands them back at once. Windows gives large pages only to accounts holding a
// special privilege, so these are ordinary pages.
#include "platform/graphics/PixelBuffer.h"

#include "platform/runtime/Win32Api.h"

#include <new>

namespace kv {

void* MapPixelMemory(std::size_t bytes)
{
    if (void* memory = ::VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE))
        return memory;
    throw std::bad_alloc();
}

void UnmapPixelMemory(void* memory, std::size_t)
{
    ::VirtualFree(memory, 0, MEM_RELEASE);
}

} // namespace kv

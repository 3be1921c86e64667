// WebAssembly: the program's memory can grow up to the ceiling the build sets
// (KELVANE_WEB_MEMORY_CEILING); that ceiling is all the memory there is for it.
#include "platform/runtime/SystemMemory.h"

#include <emscripten/heap.h>

namespace kv {

std::uint64_t PhysicalMemoryBytes()
{
    return std::uint64_t(emscripten_get_heap_max());
}

} // namespace kv

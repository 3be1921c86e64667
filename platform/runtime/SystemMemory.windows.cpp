// Physical memory from GlobalMemoryStatusEx.
#include "platform/runtime/SystemMemory.h"

#include "platform/runtime/Win32Api.h"

namespace kv {

std::uint64_t PhysicalMemoryBytes()
{
    MEMORYSTATUSEX status {};
    // The call fails unless the structure's size is filled in beforehand, and the result would be
    // 0.
    status.dwLength = sizeof status;
    return ::GlobalMemoryStatusEx(&status) ? std::uint64_t(status.ullTotalPhys) : 0;
}

} // namespace kv

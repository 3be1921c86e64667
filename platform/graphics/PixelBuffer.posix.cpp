// Large pixel buffers on huge pages: each fresh 4 KB page costs a page fault when first written,
// and a 600×600 picture alone is 352 of them; one 2 MB huge page is one fault.
#include "platform/graphics/PixelBuffer.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace kv {

namespace {

constexpr std::size_t HugePage = std::size_t(2) << 20;
constexpr std::size_t SmallPage = 4096;
std::size_t RoundUp(std::size_t bytes, std::size_t unit)
{
    return (bytes + unit - 1) / unit * unit;
}

// The mapping's length: whole huge pages, the last one only when at least half of it is used (so
// that rounding up never costs more than a megabyte); a shorter rest is left on small pages.
std::size_t MappedLength(std::size_t bytes)
{
    const std::size_t rest = bytes % HugePage;
    return rest >= HugePage / 2 ? RoundUp(bytes, HugePage) : RoundUp(bytes, SmallPage);
}

} // namespace

void* MapPixelMemory(std::size_t bytes)
{
    const std::size_t length = MappedLength(bytes);
    if (length < bytes || length > SIZE_MAX - HugePage)
        throw std::bad_alloc();
    // Mapped one huge page longer, then trimmed to a start on a huge-page boundary.
    void* mapped
        = mmap(nullptr, length + HugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    auto* const start = static_cast<char*>(mapped);
    auto* const aligned = reinterpret_cast<char*>(RoundUp(reinterpret_cast<std::uintptr_t>(start), HugePage));
    if (aligned > start)
        munmap(start, std::size_t(aligned - start));
    const std::size_t after = std::size_t(start + length + HugePage - (aligned + length));
    if (after > 0)
        munmap(aligned + length, after);
    madvise(aligned, length, MADV_HUGEPAGE); // only advice: without huge pages the mapping still works
    return aligned;
}

void UnmapPixelMemory(void* memory, std::size_t bytes)
{
    munmap(memory, MappedLength(bytes));
}

} // namespace kv

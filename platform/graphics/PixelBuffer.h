// Storage for bitmap pixels: buffers of a megabyte or more get memory of their own from the
// system (on Linux aligned to huge pages, so that filling one costs one fault instead of hundreds).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kv {

// Memory for large pixel buffers: on Linux whole 2 MB huge pages where the system gives them (where it does
// not, the same mapping is served by ordinary pages); smaller buffers come from the heap.
void* AllocatePixelMemory(std::size_t bytes);
void FreePixelMemory(void* memory, std::size_t bytes);

// From this size on, a buffer is mapped on its own (the system's twin), below it from the heap.
inline constexpr std::size_t MappedFrom = std::size_t(1) << 20;
void* MapPixelMemory(std::size_t bytes);
void UnmapPixelMemory(void* memory, std::size_t bytes);

template <typename T> struct PixelAllocator {
    using value_type = T;
    PixelAllocator() = default;
    template <typename U> PixelAllocator(const PixelAllocator<U>&) noexcept { }
    T* allocate(std::size_t count) { return static_cast<T*>(AllocatePixelMemory(count * sizeof(T))); }
    void deallocate(T* memory, std::size_t count) noexcept { FreePixelMemory(memory, count * sizeof(T)); }
    template <typename U> bool operator==(const PixelAllocator<U>&) const noexcept { return true; }
};

// Pixels as 0x00RRGGBB, rows top to bottom.
using PixelBuffer = std::vector<std::uint32_t, PixelAllocator<std::uint32_t>>;

} // namespace kv

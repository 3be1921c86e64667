// The fuzz targets' one file: an input's bytes behind a file name, for readers that open files
// by name. One memory-backed file serves every input of the process.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

inline std::string FileHolding(const std::uint8_t* data, std::size_t size)
{
    static const int file = memfd_create("fuzz-input", 0);
    if (file < 0 || ftruncate(file, 0) != 0 || pwrite(file, data, size, 0) != ssize_t(size))
        std::abort();
    return "/proc/self/fd/" + std::to_string(file);
}

// How much memory the machine has, for limits that must stay well inside it.
#pragma once

#include <cstdint>

namespace kv {

// The machine's physical memory in bytes, or 0 when the system does not say.
std::uint64_t PhysicalMemoryBytes();

} // namespace kv

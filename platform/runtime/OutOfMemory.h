// Memory that cannot be had is the platform's out-of-memory system error, never a crash: the
// one place where std::bad_alloc (and std::length_error, a size no container can hold) becomes
// that error.
#pragma once

#include "platform/runtime/Exception.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/Texts.h"

#include <new>
#include <stdexcept>
#include <string>
#include <utility>

namespace kv {

// The out-of-memory system error; `detail` says what the memory was for.
inline Exception OutOfMemoryError(std::string detail)
{
    return Exception(SystemErrorText(Texts::OutOfMemoryCode), std::move(detail));
}

// Runs `allocate` and returns what it returns; memory it cannot have raises OutOfMemoryError(detail).
template <typename Allocate> decltype(auto) AllocatingOrOutOfMemory(const char* detail, Allocate&& allocate)
{
    try {
        return std::forward<Allocate>(allocate)();
    } catch (const std::bad_alloc&) {
        throw OutOfMemoryError(detail);
    } catch (const std::length_error&) {
        throw OutOfMemoryError(detail);
    }
}

} // namespace kv

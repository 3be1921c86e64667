// Chooses the backend from KELVANE_BACKEND: headless, qt, or auto (qt when a display is there).
#pragma once

#include <memory>

namespace kv {

class Backend;

// Raises the platform exception (with an empty user message) when `qt` was asked for and the
// desktop backend cannot start; `auto` then says so on standard error and runs headless.
std::unique_ptr<Backend> CreateBackend();

} // namespace kv

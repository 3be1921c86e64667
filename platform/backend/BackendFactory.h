// Chooses the backend from KELVANE_BACKEND: headless, qt, or auto (qt when a display is there).
#pragma once

#include <memory>

namespace kv {

class Backend;

// Raises the platform exception (with an empty user message) when `qt` was asked for and the
// desktop backend cannot start; `auto` then says so on standard error and runs headless.
std::unique_ptr<Backend> CreateBackend();

// The desktop as it is, or with the scripted user in front of it when KELVANE_ANSWERS asks for
// one (answers and delay from KELVANE_ANSWERS and KELVANE_ANSWER_DELAY_MS).
std::unique_ptr<Backend> WithScriptedUserFromSettings(std::unique_ptr<Backend> desktop);

} // namespace kv

// Chooses the backend from KELVANE_BACKEND: headless, this system's desktop (qt, win32 or web), or
// auto (the desktop when there is one: a Linux display, Windows, a page; headless otherwise).
#pragma once

#include <memory>

namespace kv {

class Backend;

// Raises the platform exception (with an empty user message) when a desktop backend was asked for
// and cannot start (or is not this system's); `auto` then says so on standard error and runs headless.
std::unique_ptr<Backend> CreateBackend();

// The desktop as it is, or with the scripted user in front of it when KELVANE_ANSWERS asks for
// one (answers and delay from KELVANE_ANSWERS and KELVANE_ANSWER_DELAY_MS).
std::unique_ptr<Backend> WithScriptedUserFromSettings(std::unique_ptr<Backend> desktop);

} // namespace kv

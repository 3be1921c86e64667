// Keeps the platform's loop going while the system's own loop holds the thread: dragging a
// window (or a box) by its caption, or holding its system menu open, runs a loop inside the
// system until the mouse is released, and nothing of ours would run until then. Between entering
// and leaving such a loop a system timer calls the platform's loop, so the timers keep their pace.
#pragma once

#include "platform/runtime/Win32Api.h"

#include <functional>

namespace kv {

// Call first from a window's procedure. True when the message was the timer's own and is handled.
bool HandleSystemLoopMessage(HWND window, UINT message, WPARAM wParam, const std::function<void()>& runLoop);

} // namespace kv

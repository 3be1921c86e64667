// Keeps the platform's loop going while the system's own loop holds the thread: dragging a
// window (or a box) by its caption, or holding its system menu open, runs a loop inside the
// system until the mouse is released, and nothing of ours would run until then. Between entering
// and leaving such a loop a system timer calls the platform's loop, so the timers keep their pace.
//
// What the platform does from there may be the end of what the user held: a box opens (it takes
// the input, so its nested loop reads the very button-up the system's loop waits for), or the
// held window goes. The system's loop would then wait for ever, so it is ended: a menu at once,
// a move by giving up the mouse and, once the system's loop has the thread again, by the
// button-up it waits for.
#pragma once

#include "platform/runtime/Win32Api.h"

#include <functional>
#include <vector>

namespace kv {

class SystemLoopTimer {
public:
    explicit SystemLoopTimer(std::function<void()> runLoop);

    // Call first from a window's procedure. True when the message is handled here.
    bool HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // Ends every system loop that holds the thread (a box is opening).
    void EndAll();
    // Ends the system loop that holds `window`, which is going away.
    void WindowGone(HWND window);

private:
    struct HeldLoop {
        HWND window;
        bool menu; // the system menu's loop, else a move
        bool running = false; // the platform's loop runs from this loop's timer now
        bool ending = false;
    };
    void End(HeldLoop& loop);
    void Forget(HWND window);

    std::function<void()> m_runLoop;
    std::vector<HeldLoop> m_held; // outermost first
};

} // namespace kv

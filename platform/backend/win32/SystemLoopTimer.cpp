// The system timer that stands in for our loop while the system's move or menu loop runs.
#include "platform/backend/win32/SystemLoopTimer.h"

namespace kv {

namespace {

// Clear of the timer ids that controls use (the dialog manager and buttons use small ones).
constexpr UINT_PTR SystemLoopTimerId = 0x4B56;

} // namespace

bool HandleSystemLoopMessage(HWND window, UINT message, WPARAM wParam, const std::function<void()>& runLoop)
{
    switch (message) {
    case WM_ENTERSIZEMOVE:
    case WM_ENTERMENULOOP:
        // As often as the system allows: the platform's own deadlines decide which tick is due.
        ::SetTimer(window, SystemLoopTimerId, USER_TIMER_MINIMUM, nullptr);
        return false;
    case WM_EXITSIZEMOVE:
    case WM_EXITMENULOOP:
        ::KillTimer(window, SystemLoopTimerId);
        return false;
    case WM_TIMER:
        if (wParam != SystemLoopTimerId)
            return false;
        if (runLoop)
            runLoop();
        return true;
    default:
        return false;
    }
}

} // namespace kv

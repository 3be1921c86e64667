// The system timer that stands in for our loop while the system's move or menu loop runs.
#include "platform/backend/win32/SystemLoopTimer.h"

#include <algorithm>
#include <utility>

namespace kv {

namespace {

// Clear of the timer ids that controls use (the dialog manager and buttons use small ones).
constexpr UINT_PTR SystemLoopTimerId = 0x4B56;

bool OnCaption(WPARAM hit)
{
    return hit == HTCAPTION || hit == HTSYSMENU;
}

} // namespace

SystemLoopTimer::SystemLoopTimer(std::function<void()> runLoop)
    : m_runLoop(std::move(runLoop))
{
}

bool SystemLoopTimer::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ENTERSIZEMOVE:
    case WM_ENTERMENULOOP:
        m_held.push_back({window, message == WM_ENTERMENULOOP});
        // As often as the system allows: the platform's own deadlines decide which tick is due.
        ::SetTimer(window, SystemLoopTimerId, USER_TIMER_MINIMUM, nullptr);
        return false;
    case WM_EXITSIZEMOVE:
    case WM_EXITMENULOOP:
        Forget(window);
        return false;
    case WM_NCRBUTTONDOWN:
        // The system would wait for the button-up in a loop of its own that reads nothing but the
        // mouse: no timer, so the slide would stop while the button is held. The menu it then
        // opens is the system menu, which comes at the button-up below.
        return OnCaption(wParam);
    case WM_NCRBUTTONUP:
        if (!OnCaption(wParam))
            return false;
        ::SendMessageW(window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window), lParam);
        return true;
    case WM_TIMER: {
        if (wParam != SystemLoopTimerId)
            return false;
        const auto held = std::find_if(
            m_held.rbegin(), m_held.rend(), [window](const HeldLoop& loop) { return loop.window == window; });
        // Our loop already runs from this timer (a box's nested loop read the tick): nothing more.
        if (held == m_held.rend() || held->running)
            return true;
        const std::size_t index = std::size_t(m_held.rend() - held) - 1;
        m_held[index].running = true;
        if (m_runLoop)
            m_runLoop();
        if (index < m_held.size() && m_held[index].window == window) {
            m_held[index].running = false;
            if (m_held[index].ending) {
                // The system's move loop reads its queue next: the button-up it waits for ends it.
                if (!m_held[index].menu)
                    ::PostThreadMessageW(::GetCurrentThreadId(), WM_LBUTTONUP, 0, 0);
                Forget(window);
            }
        }
        return true;
    }
    default:
        return false;
    }
}

void SystemLoopTimer::EndAll()
{
    for (HeldLoop& loop : m_held)
        End(loop);
}

void SystemLoopTimer::WindowGone(HWND window)
{
    for (HeldLoop& loop : m_held)
        if (loop.window == window)
            End(loop);
}

void SystemLoopTimer::End(HeldLoop& loop)
{
    if (loop.ending)
        return;
    loop.ending = true;
    if (loop.menu) {
        ::EndMenu();
        return;
    }
    // Windows ends a move that loses the mouse; the button-up follows when the loop reads again.
    if (::GetCapture() == loop.window)
        ::ReleaseCapture();
    if (!loop.running)
        ::PostThreadMessageW(::GetCurrentThreadId(), WM_LBUTTONUP, 0, 0);
}

void SystemLoopTimer::Forget(HWND window)
{
    ::KillTimer(window, SystemLoopTimerId);
    const auto held = std::find_if(
        m_held.rbegin(), m_held.rend(), [window](const HeldLoop& loop) { return loop.window == window; });
    if (held != m_held.rend())
        m_held.erase(std::next(held).base());
}

} // namespace kv

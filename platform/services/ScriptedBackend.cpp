// The scripted user's timing: each box is pressed its delay after it opened, and a window left
// standing (no deadline, no box) is closed its delay after the program began waiting for nothing.
// Start reading at WaitUntil.
#include "platform/services/ScriptedBackend.h"

#include <algorithm>

namespace kv {

namespace {

// A program that ignores this many close-box clicks in a row never ends by them: the user stops
// clicking and leaves the run to the desktop (the headless one then ends it).
constexpr int MaxIdleClicks = 16;

} // namespace

ScriptedBackend::ScriptedBackend(std::unique_ptr<Backend> desktop, ScriptedUser user)
    : m_desktop(std::move(desktop))
    , m_user(std::move(user))
{
    if (const auto closeAt = m_user.CloseAtMs())
        m_actions.push_back({*closeAt, std::nullopt, {}, true});
}

void ScriptedBackend::WaitUntil(std::int64_t deadlineMs)
{
    CollectDesktopEvents();
    if (!m_events.empty())
        return;
    ArmCloseBoxClick(deadlineMs);
    for (;;) {
        // The desktop always gets its turn, even past the deadline: what is ready must be handled.
        const std::int64_t next = NextActionMs();
        const std::int64_t wakeMs = next >= 0 && (deadlineMs < 0 || next < deadlineMs) ? next : deadlineMs;
        m_desktop->WaitUntil(wakeMs);
        CollectDesktopEvents();
        RunDueActions();
        CollectDesktopEvents();
        if (!m_events.empty() || (deadlineMs >= 0 && m_desktop->NowMs() >= deadlineMs))
            return;
    }
}

std::vector<BackendEvent> ScriptedBackend::TakeEvents()
{
    CollectDesktopEvents();
    return std::exchange(m_events, {});
}

void ScriptedBackend::CollectDesktopEvents()
{
    for (const BackendEvent& event : m_desktop->TakeEvents()) {
        if (event.kind == BackendEvent::Kind::BoxAnswered) {
            std::erase(m_openBoxes, event.box);
            std::erase_if(m_actions, [&](const Action& action) { return action.box == event.box; });
        }
        m_events.push_back(event);
    }
}

WindowId ScriptedBackend::CreateNativeWindow(const WindowStyle& style, int clientWidth, int clientHeight)
{
    const WindowId window = m_desktop->CreateNativeWindow(style, clientWidth, clientHeight);
    m_windows.emplace_back(window, false);
    return window;
}

void ScriptedBackend::DestroyNativeWindow(WindowId window)
{
    m_desktop->DestroyNativeWindow(window);
    std::erase_if(m_windows, [window](const auto& entry) { return entry.first == window; });
}

void ScriptedBackend::SetWindowVisible(WindowId window, bool visible)
{
    m_desktop->SetWindowVisible(window, visible);
    for (auto& [id, shown] : m_windows)
        if (id == window)
            shown = visible;
}

BoxId ScriptedBackend::OpenBox(const BoxRequest& request)
{
    const BoxId box = m_desktop->OpenBox(request);
    m_openBoxes.push_back(box);
    m_actions.push_back({NowMs() + m_user.DelayMs(), box, m_user.PressOn(request)});
    return box;
}

void ScriptedBackend::ArmCloseBoxClick(std::int64_t deadlineMs)
{
    const auto isCloseBoxClick = [](const Action& action) { return !action.box && !action.atSetTime; };
    if (deadlineMs >= 0 || !m_openBoxes.empty()) {
        m_idleClicks = 0;
        std::erase_if(m_actions, isCloseBoxClick);
        return;
    }
    // Without a window, or when the clicks change nothing, only the desktop can end the run.
    if (!ScriptedUser::WindowLeftStanding(m_windows) || m_idleClicks >= MaxIdleClicks)
        return;
    if (std::none_of(m_actions.begin(), m_actions.end(), isCloseBoxClick))
        m_actions.push_back({NowMs() + m_user.DelayMs(), std::nullopt, {}});
}

void ScriptedBackend::RunDueActions()
{
    const std::int64_t now = NowMs();
    std::vector<Action> due;
    std::erase_if(m_actions, [&](const Action& action) {
        if (action.dueMs > now)
            return false;
        due.push_back(action);
        return true;
    });
    for (const Action& action : due) {
        if (action.box) {
            m_desktop->PressBoxButton(*action.box, action.press.button);
            continue;
        }
        if (!m_openBoxes.empty())
            continue;
        if (action.atSetTime) {
            if (const auto shown = ScriptedUser::NewestShownWindow(m_windows))
                m_desktop->ClickCloseBox(*shown);
            continue;
        }
        if (const auto standing = ScriptedUser::WindowLeftStanding(m_windows)) {
            ++m_idleClicks;
            m_desktop->ClickCloseBox(*standing);
        }
    }
}

std::int64_t ScriptedBackend::NextActionMs() const
{
    std::int64_t next = -1;
    for (const Action& action : m_actions)
        if (next < 0 || action.dueMs < next)
            next = action.dueMs;
    return next;
}

} // namespace kv

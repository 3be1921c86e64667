// The headless desktop and its scripted user.
#include "platform/backend/headless/HeadlessBackend.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace kv {

// Simulates time and user input without a real screen: presses and close clicks queue events, and
// TakeEvents hands them over and empties the queue. The clock moves only in WaitUntil, and only
// while that queue is empty.
HeadlessOptions HeadlessOptions::FromEnvironment()
{
    HeadlessOptions options;
    options.screen = {ScreenWidthSetting(), ScreenHeightSetting()};
    options.answers = AnswersSetting();
    options.answerDelayMs = AnswerDelaySetting();
    return options;
}

HeadlessBackend::HeadlessBackend()
    : HeadlessBackend(HeadlessOptions::FromEnvironment())
{
}

HeadlessBackend::HeadlessBackend(HeadlessOptions options)
    : m_options(std::move(options))
    , m_user(m_options.answers, m_options.answerDelayMs)
{
}

void HeadlessBackend::WaitUntil(std::int64_t deadlineMs)
{
    if (!m_events.empty())
        return;
    std::int64_t wakeAt = deadlineMs;
    for (const PendingBox& box : m_boxes)
        if (wakeAt < 0 || box.answerAt < wakeAt)
            wakeAt = box.answerAt;

    // Nothing will ever happen on its own: the scripted user clicks the close box of a window
    // left standing, so a headless run always ends.
    if (wakeAt < 0) {
        const auto standing = ScriptedUser::WindowLeftStanding(m_windows);
        // Without a window, or when closes change nothing (a hidden window that is not the main
        // one), the run could never end: stop it.
        if (!standing || ++m_idleCloses > 16) {
            std::fprintf(stderr, "kelvane: the program waits for nothing; ending the run\n");
            std::exit(1);
        }
        m_now += m_user.DelayMs();
        m_events.push_back({BackendEvent::Kind::CloseRequested, *standing, 0, 0});
        return;
    }

    m_idleCloses = 0;
    m_now = std::max(m_now, wakeAt);
    for (auto box = m_boxes.begin(); box != m_boxes.end();) {
        if (box->answerAt <= m_now) {
            m_events.push_back({BackendEvent::Kind::BoxAnswered, 0, box->id, box->result});
            box = m_boxes.erase(box);
        } else {
            ++box;
        }
    }
}

std::vector<BackendEvent> HeadlessBackend::TakeEvents()
{
    return std::exchange(m_events, {});
}

WindowId HeadlessBackend::CreateNativeWindow(const WindowStyle&, int, int)
{
    const WindowId id = m_nextWindow++;
    m_windows.emplace_back(id, false);
    return id;
}

void HeadlessBackend::DestroyNativeWindow(WindowId window)
{
    std::erase_if(m_windows, [window](const auto& entry) { return entry.first == window; });
}

void HeadlessBackend::SetWindowVisible(WindowId window, bool visible)
{
    for (auto& [id, shown] : m_windows)
        if (id == window)
            shown = visible;
}

BoxId HeadlessBackend::OpenBox(const BoxRequest& request)
{
    const BoxId id = m_nextBox++;
    m_boxes.push_back({id, m_now + m_user.DelayMs(), m_user.PressOn(request).Result(request)});
    return id;
}

} // namespace kv

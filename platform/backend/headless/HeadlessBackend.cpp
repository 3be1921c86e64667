// The headless desktop and its scripted user.
#include "platform/backend/headless/HeadlessBackend.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace kv {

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
        auto standing
            = std::find_if(m_windows.rbegin(), m_windows.rend(), [](const auto& w) { return w.second; });
        if (standing == m_windows.rend())
            standing = m_windows.rbegin();
        // Without a window, or when closes change nothing (a hidden window that is not the main
        // one), the run could never end: stop it.
        if (standing == m_windows.rend() || ++m_idleCloses > 16) {
            std::fprintf(stderr, "kelvane: the program waits for nothing; ending the run\n");
            std::exit(1);
        }
        m_now += m_options.answerDelayMs;
        m_events.push_back({BackendEvent::Kind::CloseRequested, standing->first, 0, 0});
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
    m_windows[id] = false;
    return id;
}

void HeadlessBackend::DestroyNativeWindow(WindowId window)
{
    m_windows.erase(window);
}

void HeadlessBackend::SetWindowVisible(WindowId window, bool visible)
{
    m_windows[window] = visible;
}

int HeadlessBackend::ScriptedResult(const BoxRequest& request)
{
    auto resultOf
        = [&](int index) { return request.buttons.empty() ? 1 : request.buttons[std::size_t(index)].result; };
    auto withResult = [&](int result, int fallbackIndex) {
        for (const auto& button : request.buttons)
            if (button.result == result)
                return result;
        return resultOf(fallbackIndex);
    };
    if (m_nextAnswer >= m_options.answers.size())
        return resultOf(request.cancelButton);
    switch (m_options.answers[m_nextAnswer++].kind) {
    case ScriptedAnswer::Kind::Ok:
        return resultOf(request.defaultButton);
    case ScriptedAnswer::Kind::Yes:
        return withResult(6, request.defaultButton);
    case ScriptedAnswer::Kind::No:
        return withResult(7, request.cancelButton);
    case ScriptedAnswer::Kind::Close:
        return BoxClosedResult;
    }
    return resultOf(request.cancelButton);
}

BoxId HeadlessBackend::OpenBox(const BoxRequest& request)
{
    const BoxId id = m_nextBox++;
    m_boxes.push_back({id, m_now + m_options.answerDelayMs, ScriptedResult(request)});
    return id;
}

} // namespace kv

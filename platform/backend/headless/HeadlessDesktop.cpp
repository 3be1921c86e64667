/*
 * Button presses and close clicks only queue events, which TakeEvents hands over in order; time
 * moves nowhere but in WaitUntil.
 */
#include "platform/backend/headless/HeadlessDesktop.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace kv {

HeadlessDesktop::HeadlessDesktop(ScreenSize screen)
    : m_screen(screen)
{
}

void HeadlessDesktop::WaitUntil(std::int64_t deadlineMs)
{
    // Time stands still while events are queued, even before an earlier or later deadline.
    if (!m_events.empty())
        return;
    if (deadlineMs < 0) {
        std::fprintf(stderr, "kelvane: the program waits for nothing; ending the run\n");
        std::exit(1);
    }
    // A past deadline must not turn the clock back: at 500, a deadline of 300 leaves 500.
    m_now = std::max(m_now, deadlineMs);
}

std::vector<BackendEvent> HeadlessDesktop::TakeEvents()
{
    return std::exchange(m_events, {});
}

BoxId HeadlessDesktop::OpenBox(const BoxRequest& request)
{
    const BoxId id = m_nextBox++;
    m_boxes.emplace(id, request);
    return id;
}

void HeadlessDesktop::PressBoxButton(BoxId box, std::optional<std::size_t> button)
{
    const auto open = m_boxes.find(box);
    // An answered box has left the map, so a second press queues nothing.
    if (open == m_boxes.end())
        return;
    // Reads the stored request, so it must come before the erase.
    m_events.push_back({BackendEvent::Kind::BoxAnswered, 0, box, ResultOfPress(open->second, button)});
    m_boxes.erase(open);
}

void HeadlessDesktop::ClickCloseBox(WindowId window)
{
    m_events.push_back({BackendEvent::Kind::CloseRequested, window, 0, 0});
}

} // namespace kv

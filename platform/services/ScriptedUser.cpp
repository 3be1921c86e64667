// The scripted user's choices: which button a box gets and which window's close box is clicked.
#include "platform/services/ScriptedUser.h"

#include <algorithm>

namespace kv {

namespace {

// The results of the standard buttons that the answers yes and no name.
constexpr int YesResult = 6;
constexpr int NoResult = 7;

// When two buttons share a result, the first one wins; the index it gives fits straight into
// ScriptedPress.
std::optional<std::size_t> ButtonWithResult(const BoxRequest& request, int result)
{
    for (std::size_t i = 0; i < request.buttons.size(); ++i)
        if (request.buttons[i].result == result)
            return i;
    return std::nullopt;
}

} // namespace

int ScriptedPress::Result(const BoxRequest& request) const
{
    return ResultOfPress(request, button);
}

ScriptedUser::ScriptedUser(
    std::vector<ScriptedAnswer> answers, std::int64_t delayMs, std::optional<std::int64_t> closeAtMs)
    : m_answers(std::move(answers))
    , m_delayMs(delayMs)
    , m_closeAtMs(closeAtMs)
{
}

// Each call spends one answer, so ask once per box: a second call for the same box would shift all
// later answers.
ScriptedPress ScriptedUser::PressOn(const BoxRequest& request)
{
    const std::size_t defaultButton = std::size_t(request.defaultButton);
    const std::size_t cancelButton = std::size_t(request.cancelButton);
    // The index stops at the script's size, so an empty or finished script gives the cancel button
    // for every further box.
    if (m_nextAnswer >= m_answers.size())
        return {cancelButton};
    switch (m_answers[m_nextAnswer++].kind) {
    case ScriptedAnswer::Kind::Ok:
        return {defaultButton};
    case ScriptedAnswer::Kind::Yes:
        // With results 6 and 7 on buttons 0 and 1, yes presses 0; on a box with only result 1 it
        // presses the default.
        return {ButtonWithResult(request, YesResult).value_or(defaultButton)};
    case ScriptedAnswer::Kind::No:
        return {ButtonWithResult(request, NoResult).value_or(cancelButton)};
    case ScriptedAnswer::Kind::Close:
        return {std::nullopt};
    }
    return {cancelButton};
}

std::optional<WindowId> ScriptedUser::WindowLeftStanding(
    const std::vector<std::pair<WindowId, bool>>& windows)
{
    if (windows.empty())
        return std::nullopt;
    // back() is evaluated even when a shown window is found, so the empty check above must come
    // first.
    return NewestShownWindow(windows).value_or(windows.back().first);
}

std::optional<WindowId> ScriptedUser::NewestShownWindow(const std::vector<std::pair<WindowId, bool>>& windows)
{
    // Searching from the back meets the newest first: with 1 and 2 shown and 3 hidden, it gives 2.
    const auto shown
        = std::find_if(windows.rbegin(), windows.rend(), [](const auto& window) { return window.second; });
    return shown != windows.rend() ? std::optional(shown->first) : std::nullopt;
}

} // namespace kv

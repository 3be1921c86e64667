// The scripted user of a run with nobody at the desktop, shared by every backend: it answers each
// box with the next answer of its script after a delay, and clicks the close box of a window left
// standing when nothing else would ever happen. This file holds its choices; ScriptedBackend.h
// carries them out at their time through a desktop's two verbs.
#pragma once

#include "platform/backend/Backend.h"
#include "platform/services/Settings.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace kv {

// What the scripted user presses on a box.
struct ScriptedPress {
    std::optional<std::size_t> button; // an index into the box's buttons; none: the close box

    // The answer the box gives for this press.
    int Result(const BoxRequest& request) const;
};

class ScriptedUser {
public:
    // closeAtMs: when the user clicks the close box of the window shown at that time, if any.
    ScriptedUser(std::vector<ScriptedAnswer> answers, std::int64_t delayMs,
        std::optional<std::int64_t> closeAtMs = std::nullopt);

    // How long a box stays open, or a window stands with nothing to wait for, before the user acts.
    std::int64_t DelayMs() const { return m_delayMs; }
    std::optional<std::int64_t> CloseAtMs() const { return m_closeAtMs; }

    // Takes the next answer of the script: ok presses the default button, yes and no the buttons
    // with those results (or the default and the cancel button when the box has none), close the
    // close box. Once the script has run out, the cancel button.
    ScriptedPress PressOn(const BoxRequest& request);

    // The window whose close box the user clicks when the program waits for nothing: the newest
    // shown one, else the newest (the platform decides what a close request on it means).
    // `windows` holds each window and whether it is shown, oldest first.
    static std::optional<WindowId> WindowLeftStanding(const std::vector<std::pair<WindowId, bool>>& windows);
    // The newest shown window, if any.
    static std::optional<WindowId> NewestShownWindow(const std::vector<std::pair<WindowId, bool>>& windows);

private:
    std::vector<ScriptedAnswer> m_answers;
    std::size_t m_nextAnswer = 0;
    std::int64_t m_delayMs;
    std::optional<std::int64_t> m_closeAtMs;
};

} // namespace kv

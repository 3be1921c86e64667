// The headless run: the virtual desktop (backend/headless/HeadlessDesktop.h) with the scripted
// user in front of it, who answers each box after a delay and closes a window left standing. It
// runs the whole program; tests read its trace.
#pragma once

#include "platform/services/ScriptedBackend.h"
#include "platform/services/Settings.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace kv {

struct HeadlessOptions {
    ScreenSize screen {1024, 768};
    std::vector<ScriptedAnswer> answers; // empty: each box's cancel button
    std::int64_t answerDelayMs = 500;
    std::optional<std::int64_t> closeAtMs; // none: no close-box click at a set time

    // From KELVANE_SCREEN, KELVANE_ANSWERS and KELVANE_ANSWER_DELAY_MS.
    static HeadlessOptions FromEnvironment();
};

class HeadlessBackend : public ScriptedBackend {
public:
    HeadlessBackend();
    explicit HeadlessBackend(HeadlessOptions options);
};

} // namespace kv

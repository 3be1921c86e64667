// The headless desktop: a virtual clock that jumps when the program waits, a virtual screen,
// windows that exist only as numbers, and a scripted user who answers each box after a delay
// and closes a window left standing. It runs the whole program; tests read its trace.
#pragma once

#include "platform/backend/Backend.h"
#include "platform/backend/ScriptedUser.h"
#include "platform/backend/Settings.h"

#include <utility>
#include <vector>

namespace kv {

struct HeadlessOptions {
    ScreenSize screen {1024, 768};
    std::vector<ScriptedAnswer> answers; // empty: each box's cancel button
    std::int64_t answerDelayMs = 500;

    // From KELVANE_SCREEN, KELVANE_ANSWERS and KELVANE_ANSWER_DELAY_MS.
    static HeadlessOptions FromEnvironment();
};

class HeadlessBackend : public Backend {
public:
    HeadlessBackend();
    explicit HeadlessBackend(HeadlessOptions options);

    std::int64_t NowMs() override { return m_now; }
    void WaitUntil(std::int64_t deadlineMs) override;
    std::vector<BackendEvent> TakeEvents() override;
    ScreenSize PrimaryScreenSize() override { return m_options.screen; }

    WindowId CreateNativeWindow(const WindowStyle& style, int clientWidth, int clientHeight) override;
    void DestroyNativeWindow(WindowId window) override;
    FrameMargins WindowFrameMargins(WindowId) override { return {3, 21, 3, 3}; }
    void MoveWindow(WindowId, int, int) override { }
    void SetClientSize(WindowId, int, int) override { }
    void SetWindowVisible(WindowId window, bool visible) override;
    void PresentClient(WindowId, const PixelView&) override { }

    BoxId OpenBox(const BoxRequest& request) override;
    void Beep(unsigned) override { }
    void OpenAddress(const std::string&) override { }

private:
    struct PendingBox {
        BoxId id;
        std::int64_t answerAt;
        int result;
    };

    HeadlessOptions m_options;
    ScriptedUser m_user;
    std::int64_t m_now = 0;
    int m_idleCloses = 0;
    BoxId m_nextBox = 1;
    WindowId m_nextWindow = 1;
    std::vector<PendingBox> m_boxes;
    std::vector<std::pair<WindowId, bool>> m_windows; // with whether it is shown, oldest first
    std::vector<BackendEvent> m_events;
};

} // namespace kv

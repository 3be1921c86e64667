// The virtual desktop of headless runs: a clock that jumps when the program waits, a virtual
// screen, windows that exist only as numbers. Boxes stay open until one of the verbs answers them;
// services/HeadlessBackend.h puts the scripted user in front of it.
// Supports: every verb, on a clock that jumps; no pixels are shown and no input blocked
// (tests/runtime/HeadlessConformanceTest.cpp).
#pragma once

#include "platform/backend/Backend.h"

#include <map>
#include <utility>
#include <vector>

namespace kv {

class HeadlessDesktop final : public Backend {
public:
    explicit HeadlessDesktop(ScreenSize screen);

    std::int64_t NowMs() override { return m_now; }
    // Jumps the clock to the deadline. With no deadline and nothing pending, nothing would ever
    // happen: the run ends there.
    void WaitUntil(std::int64_t deadlineMs) override;
    std::vector<BackendEvent> TakeEvents() override;
    ScreenSize PrimaryScreenSize() override { return m_screen; }

    WindowId CreateNativeWindow(const WindowStyle&, int, int) override { return m_nextWindow++; }
    void DestroyNativeWindow(WindowId) override { }
    FrameMargins WindowFrameMargins(WindowId) override { return {3, 21, 3, 3}; }
    void MoveWindow(WindowId, int, int) override { }
    void SetClientSize(WindowId, int, int) override { }
    void SetWindowVisible(WindowId, bool) override { }
    void PresentClient(WindowId, const PixelView&) override { }

    BoxId OpenBox(const BoxRequest& request) override;
    void PressBoxButton(BoxId box, std::optional<std::size_t> button) override;
    void ClickCloseBox(WindowId window) override;

    void Beep(unsigned) override { }
    bool OpenAddress(const std::string&, const std::string&) override { return true; }

private:
    ScreenSize m_screen;
    std::int64_t m_now = 0;
    BoxId m_nextBox = 1;
    WindowId m_nextWindow = 1;
    std::map<BoxId, BoxRequest> m_boxes; // open ones
    std::vector<BackendEvent> m_events;
};

} // namespace kv

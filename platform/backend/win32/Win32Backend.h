// The desktop backend on plain Win32: native windows and boxes, waiting in the thread's message
// queue. Start reading at WaitUntil; FormWindow.cpp holds the windows, BoxWindow.cpp the boxes.
// Supports: every verb; windows placed off screen; the scale of each monitor; less motion
// (Windows' animations); the system's move and menu loops (SetSystemLoopHandler); form windows
// disabled while any box is open (tests/win32/Win32ConformanceTest.cpp).
#pragma once

#include "platform/backend/Backend.h"
#include "platform/backend/win32/SystemLoopTimer.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace kv {

class BoxWindow;
class FormWindow;

class Win32Backend final : public Backend {
public:
    Win32Backend();
    ~Win32Backend() override;

    std::int64_t NowMs() override;
    void WaitUntil(std::int64_t deadlineMs) override;
    std::vector<BackendEvent> TakeEvents() override;
    void SetSystemLoopHandler(std::function<void()> handler) override { m_systemLoop = std::move(handler); }

    ScreenSize PrimaryScreenSize() override;

    WindowId CreateNativeWindow(const WindowStyle& style, int clientWidth, int clientHeight) override;
    void DestroyNativeWindow(WindowId window) override;
    FrameMargins WindowFrameMargins(WindowId window) override;
    void MoveWindow(WindowId window, int left, int top) override;
    void SetClientSize(WindowId window, int width, int height) override;
    void SetWindowVisible(WindowId window, bool visible) override;
    void PresentClient(WindowId window, const PixelView& pixels) override;

    BoxId OpenBox(const BoxRequest& request) override;
    void PressBoxButton(BoxId box, std::optional<std::size_t> button) override;
    void ClickCloseBox(WindowId window) override;

    void Beep(unsigned type) override;
    bool OpenAddress(const std::string& address, const std::string& localFile) override;

    // The native handle of a window or an open box (HWND), for tests that look at the real thing.
    void* NativeWindowHandle(WindowId window);
    void* NativeBoxHandle(BoxId box);

private:
    FormWindow& Window(WindowId window);
    void PlaceStill(FormWindow& window);
    void PumpMessages();
    void OnBoxAnswered(BoxId box, int result);
    void EnableForms(bool enabled);
    // The form window a new box stands for: the newest shown one; none without.
    void* BoxOwner(WindowId except = 0) const;
    void RunSystemLoop();

    std::int64_t m_frequency = 1; // performance counter ticks per second
    std::int64_t m_start = 0;
    bool m_comInitialized = false;
    bool m_still = false; // the system asks for less motion (StillPlace.h)

    // Before the windows and boxes, which keep a reference to it.
    SystemLoopTimer m_systemLoopTimer {[this] { RunSystemLoop(); }};
    std::map<WindowId, std::unique_ptr<FormWindow>> m_windows;
    WindowId m_nextWindow = 1;
    std::map<BoxId, std::unique_ptr<BoxWindow>> m_boxes;
    BoxId m_nextBox = 1;
    std::vector<std::unique_ptr<BoxWindow>> m_closedBoxes; // answered, freed on the next pass

    std::function<void()> m_systemLoop;
    std::vector<BackendEvent> m_events;
};

} // namespace kv

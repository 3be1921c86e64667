// The desktop backend on Qt 6 Widgets: real windows and modal boxes on an X11 display (XWayland
// under Wayland), or on a Wayland display without XWayland. Built as a module of its own; start
// reading at QtBackendEntry.cpp.
// Supports: every verb; windows placed off screen (X11 only: Wayland places them itself); the
// desktop's scale (Qt's device pixel ratio); less motion (GNOME); application-modal boxes; the
// screen read back in tests (tests/qt/QtConformanceTest.cpp).
#pragma once

#include "platform/backend/Backend.h"

#include <QPointer>
#include <QTimer>

#include <chrono>
#include <map>
#include <memory>
#include <optional>

class QApplication;
class QEventLoop;

namespace kv {

class AnswerBox;
class ClientWindow;

struct QtBackendOptions {
    // Without a window manager windows have no frame at all; with one, the frame is known only
    // after a window has been shown and is estimated until then.
    bool windowManagerRunning = true;
    // The desktop asks for less motion: windows stand still where they are going (StillPlace.h).
    bool still = false;
};

class QtBackend final : public Backend {
public:
    QtBackend(std::unique_ptr<QApplication> application, const QtBackendOptions& options);
    ~QtBackend() override;

    std::int64_t NowMs() override;
    void WaitUntil(std::int64_t deadlineMs) override;
    std::vector<BackendEvent> TakeEvents() override;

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

private:
    ClientWindow& Window(WindowId window);
    void PlaceStill(WindowId window);
    void PushEvent(const BackendEvent& event);
    void OnBoxFinished(BoxId box);
    void UpdateTopmostBand();

    // Declared first so that it outlives every widget and timer below.
    std::unique_ptr<QApplication> m_application;
    QtBackendOptions m_options;
    std::chrono::steady_clock::time_point m_start;

    std::map<WindowId, std::unique_ptr<ClientWindow>> m_windows;
    WindowId m_nextWindow = 1;
    // The last frame a window manager gave a shown window; the estimate for windows not yet shown.
    FrameMargins m_knownFrame {3, 18, 3, 3};

    std::map<BoxId, QPointer<AnswerBox>> m_openBoxes;
    BoxId m_nextBox = 1;

    std::vector<BackendEvent> m_events;
    QEventLoop* m_waitLoop = nullptr; // the loop that WaitUntil runs, while it runs
    QTimer m_wakeTimer;
};

} // namespace kv

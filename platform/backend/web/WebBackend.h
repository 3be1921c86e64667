// The desktop backend of the page: the page's viewport is the screen, each form window a page
// element, each box a modal dialog of the page, the download the saved file's hand-over. The C++
// half only forwards the verbs; WebDesktop.js (linked in front of the page's program) keeps the
// elements. Waiting yields to the page (ASYNCIFY), so the page stays alive under every loop.
// Supports: every verb; windows placed off screen; the page's pixel density; reduced motion; the
// page's turn during long work (PauseInLongWork); saved files as downloads (OfferSavedFile);
// modal dialogs (tests/conformance/web/).
#pragma once

#include "platform/backend/Backend.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kv {

class WebBackend final : public Backend {
public:
    // Whether this program runs in a page that gave it a desktop (WebDesktop.js).
    static bool Available();

    WebBackend();
    ~WebBackend() override;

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
    void OfferSavedFile(const std::string& path) override;
    void PauseInLongWork() override;
};

} // namespace kv
